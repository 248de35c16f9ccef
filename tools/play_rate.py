#!/usr/bin/env python3
"""ffgl-play's live frame rate beside the effect's own, with the panel shown and hidden.

usage: tools/play_rate.py [MODULE] [--size WxH] [--frames N] [--rounds N] [--callgrind]
       (MODULE: build/linux/module/ZadeKestrovane.so unless given; ffgl-play from build/linux)

Plays the moving demo and a clip (FFmpeg's test picture, made once in a temporary folder) at
--size (1280x720) under Xvfb on the software renderer with --every-frame, --frames (30) each,
with the panel shown and hidden, the four runs alternated over --rounds (2) so the machine's load
falls on all of them alike. Each run times the effect itself (its frame from the first call to
the finished picture) and the frames shown (after the first, which builds the effect's programs);
the table gives the medians over the rounds and the load average over the runs.

--callgrind instead counts instructions per frame under callgrind, which the machine's load does
not change: the effect's frame against the window's part of it (drawing the picture and the
panel, swapping) and the input's upload, one run for each panel state at --frames (5), with the
software renderer on the calling thread (LP_NUM_THREADS=0) so that its drawing counts where it is
asked for. valgrind 3.19 stops at the start-up of Debian's libhwy (a JPEG XL dependency of FFmpeg
that uses rdtscp): a stand-in for it with no JPEG XL in it is built into the temporary folder.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAY = os.path.join(ROOT, "build", "linux", "tools", "ffgl-play")
ENV = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", MESA_GL_VERSION_OVERRIDE="4.1", MESA_GLSL_VERSION_OVERRIDE="410")
XVFB = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"]
SUMMARY = re.compile(r"([\d.]+) fps live, the effect ([\d.]+) ms a frame")

HWY_STAND_IN = """
#include <cstddef>
#include <cstdint>
#include <cstdlib>
namespace hwy {
struct ChosenTarget;
struct AlignedDeleter { static void DeleteAlignedArray(void*, void (*)(void*, void*), void*, void (*)(void*, size_t)); };
void AlignedDeleter::DeleteAlignedArray(void*, void (*)(void*, void*), void*, void (*)(void*, size_t)) { abort(); }
ChosenTarget& GetChosenTarget() { abort(); }
void FreeAlignedBytes(const void*, void (*)(void*, void*), void*) { abort(); }
int64_t SupportedTargets() { abort(); }
void* AllocateAlignedBytes(size_t, void* (*)(void*, size_t), void*) { abort(); }
}
"""

# Functions whose inclusive counts make up a frame's parts (names as callgrind gives them).
PARTS = {
    "effect": [r"\(anonymous namespace\)::LivePlayer::renderFrame\(\)"],
    "window": [r"fx::tools::PictureView::showFramebuffer\(", r"fx::tools::ParameterPanel::draw\(", r"glfwSwapBuffers"],
    "input upload": [r"fx::player::HostTexture::replace\("],
}


def make_clip(directory, size, frames):
    clip = os.path.join(directory, "clip.mp4")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=%s:rate=30" % size,
                    "-frames:v", str(frames + 1), "-pix_fmt", "yuv420p", clip], check=True)
    return clip


def play(module, inputs, size, frames, panel, prefix=(), env=ENV):
    command = list(prefix) + [PLAY, module] + inputs + ["--size", size, "--every-frame", "--frames", str(frames)]
    if not panel:
        command.append("--hide-panel")
    run = subprocess.run(XVFB + command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), run.stderr))
    return run.stderr


def rates(module, inputs, size, frames, rounds):
    cases = [(name, panel) for name in inputs for panel in (True, False)]
    figures = {case: [] for case in cases}
    loads = []
    for _ in range(rounds):
        for name, panel in cases:
            loads.append(os.getloadavg()[0])
            match = SUMMARY.search(play(module, inputs[name], size, frames, panel))
            live, effect = float(match.group(1)), float(match.group(2))
            figures[(name, panel)].append((live, 1000.0 / effect))
    print("| %d frames at %s | panel | the effect's own fps | live fps | live / own |" % (frames, size))
    print("|---|---|---|---|---|")
    for (name, panel), runs in figures.items():
        live = statistics.median(r[0] for r in runs)
        own = statistics.median(r[1] for r in runs)
        ratio = statistics.median(r[0] / r[1] for r in runs)
        print("| %s | %s | %.2f | %.2f | %.2f |" % (name, "shown" if panel else "hidden", own, live, ratio))
    print("\nload average (1 min) over the runs: %.1f to %.1f on %d processors" % (min(loads), max(loads),
                                                                                 os.cpu_count()))


def inclusive_counts(path):
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path], check=True,
                               stdout=subprocess.PIPE, text=True).stdout
    counts = {}
    for part, patterns in PARTS.items():
        counts[part] = 0
        for pattern in patterns:
            match = re.search(r"^\s*([\d,]+) \([^)]*\)\s+\S*" + pattern, annotated, re.MULTILINE)
            counts[part] += int(match.group(1).replace(",", "")) if match else 0
    return counts


def instructions(module, size, frames, directory):
    stand_in = os.path.join(directory, "libhwy.so.1")
    with open(os.path.join(directory, "hwy.cpp"), "w") as source:
        source.write(HWY_STAND_IN)
    with open(os.path.join(directory, "hwy.map"), "w") as versions:
        versions.write("HWY_0 { global: *; };\n")
    subprocess.run(["g++", "-shared", "-fPIC", "-o", stand_in, os.path.join(directory, "hwy.cpp"),
                    "-Wl,--version-script=" + os.path.join(directory, "hwy.map"), "-Wl,-soname,libhwy.so.1"],
                   check=True)
    env = dict(ENV, LP_NUM_THREADS="0", LD_LIBRARY_PATH=directory)
    print("| instructions per frame, the moving demo at %s | panel | the effect | the window | the input's upload "
          "| window / effect |" % size)
    print("|---|---|---|---|---|---|")
    for panel in (True, False):
        out = os.path.join(directory, "callgrind-%s" % ("shown" if panel else "hidden"))
        # One file for each pass of the window's loop: a frame, its window and its swap.
        play(module, [], size, frames, panel, ["valgrind", "--tool=callgrind", "--dump-after=glfwSwapBuffers",
                                               "--callgrind-out-file=" + out], env)
        dumps = sorted((name for name in os.listdir(directory) if name.startswith(os.path.basename(out) + ".")),
                       key=lambda name: int(name.split(".")[-1]))
        # After the first frame, which builds the effect's programs.
        frames_counted = [inclusive_counts(os.path.join(directory, name)) for name in dumps[1:]]
        median = {part: statistics.median(f[part] for f in frames_counted) for part in PARTS}
        print("| %s | %s | %.1f M | %.1f M | %.1f M | %.3f |" % (
            "the moving demo", "shown" if panel else "hidden", median["effect"] / 1e6, median["window"] / 1e6,
            median["input upload"] / 1e6, median["window"] / median["effect"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("module", nargs="?", default=os.path.join(ROOT, "build", "linux", "module",
                                                                  "ZadeKestrovane.so"))
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--frames", type=int)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        if args.callgrind:
            instructions(args.module, args.size, args.frames or 5, directory)
            return
        frames = args.frames or 30
        inputs = {"the moving demo": [], "a clip (FFmpeg's test picture)": ["-i", make_clip(directory, args.size,
                                                                                            frames)]}
        rates(args.module, inputs, args.size, frames, args.rounds)


if __name__ == "__main__":
    main()
