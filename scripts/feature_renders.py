#!/usr/bin/env python3
"""Every feature of the effect rendered end to end through ffgl-render, on the moving demo.

usage: feature_renders.py table RENDER MODULE [--drivers llvmpipe,softpipe,zink]
                                              [--size 240x135] [--frames 12] [--out DIR] [--jobs 2]
       feature_renders.py noise RENDER MODULE PRELOAD [--probe PROBE] [--size 160x90] [--frames 24]
                                                      [--out DIR]

table: renders each feature on each of Mesa's drivers and prints a Markdown table of how far
       each driver's pictures lie from the first driver's: the largest channel difference (in
       1/255 steps) and the share of pixels with a channel more than 2/255 and 24/255 away.
noise: renders each feature plainly and with PRELOAD (the new-memory noise interposer) in
       LD_PRELOAD; exits 1 unless every picture is byte-identical and the interposer filled
       what the module allocated. PROBE, run first under the same LD_PRELOAD, must find noise
       in textures made without data (tests/noise/noise_probe.cpp).
Standard library only.
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_png import read_png  # noqa: E402

# Each feature on, the others at their defaults; the demo's figure is keyed by its alpha.
FEATURES = [
    ("defaults", []),
    ("reveal", ["Motion_Mode=Motion"]),
    ("inertia 2", ["Inertia=2"]),
    ("Volume_3D 1", ["Volume_3D=1"]),
    ("Studio_3D 1", ["Studio_3D=1"]),
    ("Scope Person, luma key", ["Scope=Person", "Mask_Source=Luma Key"]),
    ("render scale 50 %, edge smoothing 1", ["Render_Scale=50%", "Scope=Person", "Edge_Smooth=1"]),
    ("Mix 0.5", ["Mix=0.5"]),
    ("debris (Leaf Paper)", ["Material=Leaf Paper", "Debris=1", "Scope=Person"]),
]

# What selects each driver, over the overrides ffgl-render sets itself (4.1 core, software).
DRIVERS = {
    "llvmpipe": {"GALLIUM_DRIVER": "llvmpipe"},
    "softpipe": {"GALLIUM_DRIVER": "softpipe"},
    # Without the last two Zink builds a shader for every new uniform value, and a Vulkan
    # layer prints warnings.
    "zink": {"GALLIUM_DRIVER": "zink", "ZINK_INLINE_UNIFORMS": "false", "NODEVICE_SELECT": "1"},
}


def render(tool, module, features, folder, size, frames, environment):
    """Renders the moving demo into folder/NNNN.png; returns what ffgl-render printed."""
    folder.mkdir(parents=True, exist_ok=True)
    command = [tool, module, "--demo", str(folder / "demo"), "--size", size, "--frames", str(frames),
               "-o", str(folder / "%04d.png"), "-y"]
    for setting in features:
        command += ["--set", setting]
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", MESA_GL_VERSION_OVERRIDE="4.1",
               MESA_GLSL_VERSION_OVERRIDE="410", **environment)
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit(f"ffgl-render failed ({run.returncode}): {' '.join(command)}\n{run.stdout}")
    return run.stdout


def frames_of(folder):
    return sorted(folder.glob("[0-9][0-9][0-9][0-9].png"))


def difference(reference, other):
    """Largest channel difference and the pixels beyond 2/255 and 24/255, over every frame."""
    worst = beyond2 = beyond24 = pixels = 0
    for a, b in zip(frames_of(reference), frames_of(other)):
        width, height, channels, first = read_png(a)
        if read_png(b)[:3] != (width, height, channels):
            sys.exit(f"{a} and {b} differ in size")
        second = read_png(b)[3]
        for i in range(0, len(first), channels):
            largest = max(abs(first[i + c] - second[i + c]) for c in range(channels))
            worst = max(worst, largest)
            beyond2 += largest > 2
            beyond24 += largest > 24
        pixels += width * height
    return worst, 100.0 * beyond2 / pixels, 100.0 * beyond24 / pixels


def folder_of(out, driver, name):
    return out / driver / re.sub(r"[^a-z0-9]+", "_", name.lower())


def table(args, out):
    drivers = args.drivers.split(",")
    reference, others = drivers[0], drivers[1:]
    # softpipe draws on one thread: renders side by side use the machine.
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        renders = [pool.submit(render, args.render, args.module, features, folder_of(out, driver, name), args.size,
                               args.frames, DRIVERS[driver])
                   for name, features in FEATURES for driver in drivers]
        for finished in renders:
            finished.result()
    header = f"| feature | {' | '.join(f'{d}: max, > 2, > 24' for d in others)} |"
    lines = [f"{args.size}, {args.frames} frames of the moving demo, against {reference}:", "",
             header, "|---" * (len(others) + 1) + "|"]
    for name, _ in FEATURES:
        cells = []
        for driver in others:
            worst, beyond2, beyond24 = difference(folder_of(out, reference, name), folder_of(out, driver, name))
            cells.append(f"{worst} / {beyond2:.2f} % / {beyond24:.2f} %")
        lines.append(f"| {name} | {' | '.join(cells)} |")
    print("\n".join(lines))
    return 0


def noise(args, out):
    failures = []
    preload = {"LD_PRELOAD": " ".join(filter(None, [os.environ.get("LD_PRELOAD"), args.preload]))}
    if args.probe:
        probe = subprocess.run([args.probe], env=dict(os.environ, **preload), capture_output=True, text=True)
        print(probe.stdout.strip() or probe.stderr.strip(), flush=True)
        if probe.returncode != 0:
            print("the interposer is not at work: textures made without data read back zeros", file=sys.stderr)
            return 1
    for name, features in FEATURES:
        plain, noisy = folder_of(out, "plain", name), folder_of(out, "noisy", name)
        render(args.render, args.module, features, plain, args.size, args.frames, {})
        printed = render(args.render, args.module, features, noisy, args.size, args.frames, preload)
        filled = re.search(r"new-memory noise: (\d+) textures and (\d+) buffers filled, (\d+) of unknown", printed)
        if not filled or int(filled.group(1)) == 0 or int(filled.group(3)) != 0:
            failures.append(f"{name}: the interposer did not fill every allocation: {printed.strip()}")
            continue
        frames = frames_of(plain)
        changed = [f.name for f in frames if f.read_bytes() != (noisy / f.name).read_bytes()]
        if len(frames) != args.frames or len(frames_of(noisy)) != args.frames:
            failures.append(f"{name}: not {args.frames} frames written")
        elif changed:
            failures.append(f"{name}: frames {', '.join(changed)} differ over noise")
        print(f"{name}: {len(frames)} frames, {filled.group(1)} textures and {filled.group(2)} buffers "
              f"filled, {'same' if not changed else 'DIFFERENT'}", flush=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["table", "noise"])
    parser.add_argument("render")
    parser.add_argument("module")
    parser.add_argument("preload", nargs="?")
    parser.add_argument("--probe", help="noise: a program that must find noise in new textures")
    parser.add_argument("--drivers", default="llvmpipe,softpipe,zink")
    parser.add_argument("--size")
    parser.add_argument("--frames", type=int)
    parser.add_argument("--out")
    parser.add_argument("--jobs", type=int, default=2, help="renders at a time (table)")
    args = parser.parse_args()
    if args.command == "noise" and not args.preload:
        parser.error("noise needs PRELOAD")
    table_run = args.command == "table"
    args.size = args.size or ("240x135" if table_run else "160x90")
    args.frames = args.frames or (12 if table_run else 24)
    with tempfile.TemporaryDirectory() as scratch:
        out = pathlib.Path(args.out or scratch)
        return table(args, out) if table_run else noise(args, out)


if __name__ == "__main__":
    sys.exit(main())
