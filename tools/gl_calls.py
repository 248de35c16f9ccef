#!/usr/bin/env python3
"""The GL calls the plug-in makes per frame, by entry point.

usage: tools/gl_calls.py [BUILD] [--size WxH] [--set Name=value ...] [--all]
       (BUILD: build/linux unless given; it needs the tests built, for the counter)

Renders the moving demo with ffgl-render twice, 8 and 16 frames, with the call counter
(tests/glcalls/gl_call_counter.cpp) in LD_PRELOAD, and prints the difference over 8: the calls
the module itself makes in a frame once it runs steadily, the host's and the driver's not
counted. --all prints every entry point, else only the totals and the state queries.
Standard library only.
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHORT, LONG = 8, 16
# Calls that read GL state back: on a driver that runs GL on its own thread each one waits for it.
QUERIES = ("glGet", "glIsEnabled", "glCheckFramebufferStatus")


def counts(build, size, settings, frames, folder):
    out = os.path.join(folder, f"calls{frames}")
    module = os.path.join(build, "module", "ZadeKestrovane.so")
    command = [os.path.join(build, "tools", "ffgl-render"), module, "--demo", os.path.join(folder, "demo"),
               "--size", size, "--frames", str(frames), "-o", os.path.join(folder, "%04d.png"), "-y", "--quiet"]
    for setting in settings:
        command += ["--set", setting]
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", MESA_GL_VERSION_OVERRIDE="4.1",
               MESA_GLSL_VERSION_OVERRIDE="410", LD_PRELOAD=os.path.join(build, "tests", "gl_call_counter.so"),
               GL_CALL_COUNTER_MODULE=os.path.basename(module), GL_CALL_COUNTER_OUT=out)
    subprocess.run(command, env=env, check=True)
    calls = {}
    with open(out) as lines:
        for line in lines:
            count, name = line.split()
            calls[name] = int(count)
    return calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "linux"))
    parser.add_argument("--size", default="320x180")
    parser.add_argument("--set", action="append", default=[], dest="settings")
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        short = counts(args.build, args.size, args.settings, SHORT, folder)
        long = counts(args.build, args.size, args.settings, LONG, folder)
    per_frame = {name: (long.get(name, 0) - short.get(name, 0)) / (LONG - SHORT) for name in long}
    per_frame = {name: calls for name, calls in per_frame.items() if calls != 0}
    queries = {name: calls for name, calls in per_frame.items() if name.startswith(QUERIES)}
    if args.all:
        for name, calls in sorted(per_frame.items(), key=lambda item: (-item[1], item[0])):
            print(f"{calls:8.2f} {name}")
    else:
        for name, calls in sorted(queries.items()):
            print(f"{calls:8.2f} {name}")
    print(f"{sum(per_frame.values()):8.2f} calls per frame, {sum(queries.values()):.2f} of them queries")


if __name__ == "__main__":
    sys.exit(main())
