#!/usr/bin/env python3
"""The plug-in's own processor work per frame, in instructions executed.

usage: tools/plugin_instructions.py [MODULE] [--size WxH]
       (MODULE: build/linux/module/ZadeKestrovane.so unless given)

Runs `ffgl-render MODULE --benchmark --frames 8` under callgrind, collecting only while
plugMain runs and writing the counts of every plugMain call apart. Counted: every instruction
executed in the module's own code, and the whole of every call it makes into the C and C++
run-time libraries (libc, libm, libstdc++, libgcc_s). Not counted: the GL driver and all it runs
(libGL*, libEGL, libgallium, LLVM and the shaders it builds, its threads), and the host's own
work outside plugMain. A frame is the host's three calls (beat information, time, processing:
the call that draws); the figure is the median of the 8 timed frames, after the first frame
and the warm-up.

valgrind 3.19 cannot run a library FFmpeg loads, so the ffgl-render it runs is built without
FFmpeg, into build/callgrind.
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "callgrind")
RENDER = os.path.join(BUILD, "tools", "ffgl-render")
FRAMES = 8
UNTIMED_FRAMES = 4  # the first frame and the benchmark's warm-up
RUNTIME_LIBRARIES = ("libc.so", "libm.so", "libstdc++.so", "libgcc_s.so")


def build_render_tool():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DFX_BUILD_TESTS=OFF",
                    "-DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j2", "--target", "ffgl-render"], check=True,
                   stdout=subprocess.DEVNULL)


def run_callgrind(module, size, frames, directory):
    out = os.path.join(directory, "callgrind")
    env = dict(os.environ, MESA_GL_VERSION_OVERRIDE="4.1", MESA_GLSL_VERSION_OVERRIDE="410",
               LIBGL_ALWAYS_SOFTWARE="1")
    env.pop("GALLIUM_DRIVER", None)
    subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--toggle-collect=plugMain",
                    "--dump-after=plugMain", "--callgrind-out-file=" + out, RENDER, module, "--benchmark", "--size", size,
                    "--frames", str(frames)], check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    # One file per plugMain call, numbered in call order.
    parts = [name for name in os.listdir(directory) if name.startswith("callgrind.")]
    return [os.path.join(directory, name) for name in sorted(parts, key=lambda name: int(name.split(".")[-1]))]


def read_costs(path):
    """Self cost per (object, function) and inclusive cost per call (caller, callee)."""
    names = {"ob": {}, "fn": {}, "fl": {}}
    kinds = {"ob": "ob", "cob": "ob", "fn": "fn", "cfn": "fn", "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl",
             "cfl": "fl"}
    own = collections.Counter()
    calls = collections.Counter()
    ob = fn = callee_ob = callee_fn = None
    in_call = False

    def name_of(kind, value):
        # "(id) name" defines a compressed name, "(id)" refers to it.
        if value.startswith("("):
            key, _, name = value.partition(")")
            name = name.strip()
            if name:
                names[kind][key] = name
            return names[kind].get(key, key)
        return value

    with open(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, equals, value = line.partition("=")
            if equals and key in kinds:
                name = name_of(kinds[key], value)
                if key == "ob":
                    ob = name
                elif key == "fn":
                    fn = name
                elif key == "cob":
                    callee_ob = name
                elif key == "cfn":
                    callee_fn = name
            elif equals and key == "calls":
                in_call = True
            elif line[0].isdigit() or line[0] in "+-*":
                fields = line.split()
                cost = int(fields[1]) if len(fields) > 1 else 0
                if in_call:
                    calls[(ob, fn), (callee_ob or ob, callee_fn)] += cost
                    in_call = False
                    callee_ob = None
                else:
                    own[ob, fn] += cost
    return own, calls


def plugin_instructions(own, calls, module):
    """Instructions of the module's own code and of its calls into the run-time libraries."""
    module = os.path.realpath(module)
    ours = lambda ob: ob is not None and os.path.realpath(ob) == module
    runtime = lambda ob: ob is not None and any(lib in os.path.basename(ob) for lib in RUNTIME_LIBRARIES)
    parts = collections.Counter()
    for (ob, _), cost in own.items():
        if ours(ob):
            parts["module"] += cost
    for ((ob, _), (callee_ob, _)), cost in calls.items():
        if ours(ob) and runtime(callee_ob):
            parts[os.path.basename(callee_ob).split(".so")[0]] += cost
    return parts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("module", nargs="?", default=os.path.join(ROOT, "build", "linux", "module",
                                                                  "ZadeKestrovane.so"))
    parser.add_argument("--size", default="64x36")
    arguments = parser.parse_args()
    if not os.path.isfile(arguments.module):
        sys.exit("plugin_instructions: no module at %s (build it first)" % arguments.module)
    build_render_tool()
    frames = []  # per frame: the plug-in's parts and everything collected, the driver included
    with tempfile.TemporaryDirectory() as directory:
        parts, collected = collections.Counter(), 0
        for path in run_callgrind(arguments.module, arguments.size, FRAMES, directory):
            own, calls = read_costs(path)
            parts += plugin_instructions(own, calls, arguments.module)
            collected += sum(own.values())
            # The call that processes a frame draws the plug-in's quad.
            if any(fn is not None and fn.startswith("ffglex::FFGLScreenQuad::Draw") for _, fn in own):
                frames.append((parts, collected))
                parts, collected = collections.Counter(), 0
    timed = frames[UNTIMED_FRAMES:UNTIMED_FRAMES + FRAMES]
    if len(timed) != FRAMES:
        sys.exit("plugin_instructions: found %d drawing frames, expected %d" % (len(frames), UNTIMED_FRAMES + FRAMES))
    median = lambda values: sorted(values)[len(values) // 2]
    print("instructions per frame inside plugMain, %s, median of %d frames:" % (arguments.size, FRAMES))
    for part in sorted(set().union(*(parts for parts, _ in timed))):
        print("  %-12s %10d" % (part, median([parts[part] for parts, _ in timed])))
    print("  %-12s %10d" % ("plug-in", median([sum(parts.values()) for parts, _ in timed])))
    print("  %-12s %10d  (not counted: the GL driver's share)"
          % ("with driver", median([collected for _, collected in timed])))


if __name__ == "__main__":
    main()
