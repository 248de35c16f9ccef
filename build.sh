#!/usr/bin/env bash
# Build entry point. Each command does its own set-up on a fresh Debian 12 machine.
#   ./build.sh demo      build the Linux module, ffgl-render and ffgl-play, run the demo (default)
#   ./build.sh test      build everything for Linux and run the test suites
#   ./build.sh windows   cross-build the Windows DLL and ffgl-render.exe, check them, run them under Wine
#   ./build.sh sanitize  build everything with ASan and UBSan and run the test suites under them
#   ./build.sh tsan      build the module and the host tests with ThreadSanitizer, run the threaded one
#   ./build.sh memcheck  run a short soak through the module under Valgrind's memcheck
#   ./build.sh softpipe  build for Linux and run the renderer-sensitive tests on Mesa's softpipe
#   ./build.sh zink      build for Linux and run the renderer-sensitive tests on Mesa's Zink
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
ROOT=$PWD

# FFmpeg's libraries give ffgl-render its video input and output; the ffmpeg package's
# command-line tools make and probe the tests' clips; python3 compares pictures
# (scripts/compare_png.py, scripts/feature_renders.py). ffgl-play adds its window (GLFW), panel
# (Dear ImGui), OSC (liblo) and cameras (libavdevice); its tests run under Xvfb, driven by xdotool.
LINUX_PACKAGES=(g++ cmake make pkg-config libgtest-dev libglew-dev libegl-dev libopengl-dev
                libgl1-mesa-dri libstb-dev
                libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
                python3 libavdevice-dev libglfw3-dev libimgui-dev liblo-dev xvfb xauth xdotool)
# Installed together with the Linux ones (the run is compared with the Linux build, and
# the player uses libstb-dev's headers on both). The keyring and xz serve the GLEW fetch.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth
                  debian-archive-keyring xz-utils)
# Lavapipe, Mesa's Vulkan software driver, under Zink.
ZINK_PACKAGES=(mesa-vulkan-drivers)

LINUX_MODULE=build/linux/module/ZadeKestrovane.so
LINUX_RENDER=build/linux/tools/ffgl-render
LINUX_PLAY=build/linux/tools/ffgl-play
LINUX_STRESS=build/linux/tools/ffgl-stress
WINDOWS_DLL=build/windows/module/ZadeKestrovane.dll
WINDOWS_RENDER=build/windows/tools/ffgl-render.exe
WINDOWS_STRESS=build/windows/tools/ffgl-stress.exe
WINDOWS_FOLDERS_TEST=build/windows/tests/windows/folder-candidates-test.exe

GLEW_VERSION=2.2.0-4
GLEW_ORIG_SHA256=971e9bd3e3561e2c33cd1722129a1a44186790e93f4a79e843a0dc8bd1fb1db1
GLEW_DIR=build/glew                       # kept between runs: fetched once
GLEW_SOURCE=$GLEW_DIR/glew-2.2.0

WINEPREFIX_DIR=build/windows/wineprefix   # about 0.7 GB: removed after every run
# Largest channel difference allowed between a Windows and a Linux render, in 1/255
# steps: both run the same shaders on the same software renderer.
PICTURE_TOLERANCE=2
# The Linux suite soaks 10,000 frames after its warm-up of 2,000; under Wine a shorter run after
# the same warm-up checks the Windows build.
WINE_SOAK_FRAMES=1500
DEMO_OUT=out/demo
COMPARE_INPUT=build/windows/compare/input  # a PNG sequence made by the Linux build

# Software GL held to 4.1 core, for the tests and for every run of a module: llvmpipe unless
# GALLIUM_DRIVER names another (softpipe gives 4.1 core too under these overrides).
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 LIBGL_ALWAYS_SOFTWARE=1

step() {
  printf '\n==> [%4ds] %s\n' "$SECONDS" "$*"
}

die() {
  printf 'build.sh: %s\n' "$*" >&2
  exit 1
}

# --- set-up -------------------------------------------------------------------

install_packages() {
  step "Checking Debian packages: $*"
  local missing=() pkg
  for pkg in "$@"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null)" != ii* ]]; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]} == 0)); then
    echo "all present"
    return
  fi
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || die "need root or sudo to install: ${missing[*]}"
    sudo=(sudo)
  fi
  echo "installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Debian has no MinGW GLEW, but its glew source package carries the generated glew.c.
# It is fetched with a private apt state, so the system's apt set-up stays untouched.
fetch_glew_source() {
  step "GLEW $GLEW_VERSION source for Windows"
  if [[ -f "$GLEW_SOURCE/src/glew.c" && -f "$GLEW_SOURCE/include/GL/glew.h" ]]; then
    echo "cached in $GLEW_SOURCE"
    return
  fi
  local apt_dir=$ROOT/$GLEW_DIR/apt download=$ROOT/$GLEW_DIR/download
  rm -rf "$apt_dir" "$download" "${ROOT:?}/$GLEW_SOURCE"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$download"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$apt_dir/sources.list"
  local apt_opts=(-q
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
    -o "Dir::State::lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update
  (cd "$download" && apt-get "${apt_opts[@]}" source --download-only "glew=$GLEW_VERSION")
  echo "$GLEW_ORIG_SHA256  $download/glew_2.2.0.orig.tar.xz" | sha256sum -c -
  tar -xJf "$download/glew_2.2.0.orig.tar.xz" --no-same-owner -C "$ROOT/$GLEW_DIR"
  rm -rf "$apt_dir" "$download"
  [[ -f "$GLEW_SOURCE/src/glew.c" ]] || die "GLEW source unpacked without src/glew.c"
}

# --- Linux --------------------------------------------------------------------

# Builds the given targets of a preset, or everything when none is given.
build_preset() {
  local preset=$1
  shift
  step "Configure (preset $preset)"
  cmake --preset "$preset"
  step "Build (preset $preset: ${*:-all})"
  local targets=()
  (($# == 0)) || targets=(--target "$@")
  cmake --build --preset "$preset" -j2 "${targets[@]}"
}

build_linux() {
  build_preset linux "$@"
}

run_tests() {
  local preset=${1:-linux}
  step "Tests (ctest, preset $preset)"
  ctest --preset "$preset"
}

# Every report fatal. The software driver's own leaks are suppressed by name in
# tests/sanitizers/lsan.supp; test discovery at build time runs under the same options.
export_sanitizer_options() {
  export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:strict_string_checks=1:check_initialization_order=1
  export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

# Under the sanitizers the soak test's 10,000 frames give way to a shorter soak, and three slow
# tests run only in the plain suite: the extreme viewports (minutes each there; the fuzzer
# reaches such viewports too), the table of main-program variants (the same C++ paths each
# time, only the shaders differ) and the renders over new-memory noise (what they check is what
# the driver's new memory holds, not our C++). ffgl-play's windows (X11, GLFW, Xvfb) have not
# been run under the sanitizers yet.
SANITIZE_SKIPPED_TESTS='SoakKeepsObjectsAndMemoryFlat|ExtremeViewports|EveryCombinationOfBlocks|NewMemoryNoise|PlayTool'
# The soak's full warm-up there too: ASan holds freed memory in its quarantine until that is
# full, and a shorter warm-up measures the start before. Once full, it releases a tenth of its
# 256 MiB at a time, the driver's large buffers among it, so the resident size moves by up to
# 26 MiB without a leak (one seed: +3 to +10 MiB over five runs, flat in the plain soak). The
# bound covers that swing; leaks are LeakSanitizer's at exit, and GL objects are counted as ever.
SANITIZE_SOAK_FRAMES=1000
SANITIZE_SOAK_GROWTH_MIB=40
# Memcheck runs the software renderer many times slower: a soak of a few frames.
MEMCHECK_SOAK_FRAMES=20

# The demo step: change here what the demo shows.
run_demo() {
  step "Demo: what a host sees in $LINUX_MODULE"
  "$LINUX_RENDER" --info "$LINUX_MODULE"
  step "Demo: the poster over the demo picture, into $DEMO_OUT"
  rm -rf "$DEMO_OUT"
  "$LINUX_RENDER" "$LINUX_MODULE" --demo "$DEMO_OUT"
  step "Demo: two seconds of the moving demo picture, as a clip and a contact sheet"
  "$LINUX_RENDER" "$LINUX_MODULE" --demo "$DEMO_OUT/moving" --frames 48 --fps 24 -o "$DEMO_OUT/moving.mp4" \
    --sheet 4x3 "$DEMO_OUT/sheet.png"
  ls "$DEMO_OUT"
  step "Live, on a machine with a display: $LINUX_PLAY $LINUX_MODULE"
}

# --- Windows ------------------------------------------------------------------

build_windows() {
  step "Configure (preset windows)"
  cmake --preset windows -DFX_GLEW_SOURCE_DIR="$ROOT/$GLEW_SOURCE"
  step "Build (preset windows: ZadeKestrovane ffgl-render ffgl-stress folder-candidates-test)"
  cmake --build --preset windows -j2 --target ZadeKestrovane ffgl-render ffgl-stress folder-candidates-test
}

# A host loads the DLL on a bare Windows: it may export only the two entry points and
# import only DLLs that every Windows has (no MinGW runtime, no glew32.dll).
check_dll_linkage() {
  step "Exports and imports of $WINDOWS_DLL"
  local dump
  dump=$(x86_64-w64-mingw32-objdump -p "$WINDOWS_DLL")
  local exports imports bad
  exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
            sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort | tr '\n' ' ')
  imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump" | sort -u)
  echo "exports: $exports"
  echo "imports: $(tr '\n' ' ' <<<"$imports")"
  [[ "$exports" == "SetLogCallback plugMain " ]] ||
    die "the DLL must export exactly plugMain and SetLogCallback"
  bad=$(grep -viE '^(kernel32|opengl32|msvcrt|user32|gdi32|advapi32|shell32|api-ms-win-crt-[a-z0-9-]+)\.dll$' \
        <<<"$imports" || true)
  [[ -z "$bad" ]] || die "the DLL imports non-system DLLs: $(tr '\n' ' ' <<<"$bad")"
}

# Windows path of a local file, through Wine's Z: drive (the Unix root).
wine_path() {
  local path
  path=$(readlink -f "$1")
  printf 'Z:%s' "${path//\//\\}"
}

# Runs a Windows program under Wine on a virtual X display; its stdout goes to stdout.
# wineserver -w lets Wine finish before the display goes away.
run_under_wine() {
  # shellcheck disable=SC2016  # expanded by the inner sh
  WINEPREFIX=$ROOT/$WINEPREFIX_DIR WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a sh -c 'wine "$@" </dev/null; rc=$?; wineserver -w; exit $rc' wine-run "$@"
}

remove_wine_prefix() {
  rm -rf "${ROOT:?}/$WINEPREFIX_DIR"
}

# Prints each argument on its own line, the words MODULE, OUT and IN (alone or starting a
# path, as in OUT/%04d.png) replaced by $1, $2 and $3.
with_paths() {
  local module=$1 out=$2 in=$3 arg
  shift 3
  for arg in "$@"; do
    case "$arg" in
      MODULE) printf '%s\n' "$module" ;;
      OUT|OUT/*) printf '%s\n' "$out${arg#OUT}" ;;
      IN|IN/*) printf '%s\n' "$in${arg#IN}" ;;
      *) printf '%s\n' "$arg" ;;
    esac
  done
}

# Runs one ffgl-render request through the Linux module and, under Wine, through the
# Windows DLL. Both must print the same text (line ends normalised) and write the same
# pictures, each channel within PICTURE_TOLERANCE. Among the arguments, MODULE stands
# for the module's path, OUT for an empty output folder and IN for COMPARE_INPUT.
compare_with_linux() {
  local name=$1
  shift
  step "Compare with Linux ($name): ffgl-render $*"
  local dir=build/windows/compare/$name linux_args windows_args picture
  rm -rf "$dir"
  mkdir -p "$dir/linux" "$dir/windows"
  mapfile -t linux_args < <(with_paths "$LINUX_MODULE" "$dir/linux" "$COMPARE_INPUT" "$@")
  mapfile -t windows_args < <(with_paths "$(wine_path "$WINDOWS_DLL")" "$(wine_path "$dir/windows")" \
                              "$(wine_path "$COMPARE_INPUT")" "$@")
  "$LINUX_RENDER" "${linux_args[@]}" | tr -d '\r' >"$dir/linux.txt" ||
    die "ffgl-render failed on Linux"
  run_under_wine "$WINDOWS_RENDER" "${windows_args[@]}" | tr -d '\r' >"$dir/windows.txt" ||
    die "ffgl-render.exe failed under Wine"
  diff -u "$dir/linux.txt" "$dir/windows.txt" ||
    die "Windows and Linux print different text for: ffgl-render $*"
  echo "same text ($(wc -l <"$dir/linux.txt") lines)"
  diff <(ls "$dir/linux") <(ls "$dir/windows") ||
    die "Windows and Linux write different files for: ffgl-render $*"
  for picture in "$dir"/linux/*.png; do
    [[ -e "$picture" ]] || continue
    printf '%s: ' "${picture##*/}"
    python3 scripts/compare_png.py "$picture" "$dir/windows/${picture##*/}" "$PICTURE_TOLERANCE" ||
      die "Windows and Linux pictures differ: ${picture##*/}"
  done
}

# The Windows build has no FFmpeg: PNG sequences in and out (with a ramp and a contact
# sheet) must match the Linux build, a second run must replace the files of the first, and
# a video output must be refused as a usage error without leaving a file.
check_windows_sequences() {
  step "PNG sequence made by the Linux build: $COMPARE_INPUT"
  rm -rf "$COMPARE_INPUT"
  mkdir -p "$COMPARE_INPUT"
  "$LINUX_RENDER" "$LINUX_MODULE" --demo "$COMPARE_INPUT/demo" --size 160x90 --frames 6 \
    -o "$COMPARE_INPUT/%04d.png" --quiet
  local sequence=(MODULE -i IN/%04d.png -o OUT/%04d.png --set Levels=2:8 --sheet 3x2 OUT/sheet.png)
  compare_with_linux sequence "${sequence[@]}"
  local windows_args out
  out=$(wine_path build/windows/compare/sequence/windows)
  mapfile -t windows_args < <(with_paths "$(wine_path "$WINDOWS_DLL")" "$out" "$(wine_path "$COMPARE_INPUT")" \
                              "${sequence[@]}" --quiet -y)
  step "Windows: the same render again over its own files (-y)"
  run_under_wine "$WINDOWS_RENDER" "${windows_args[@]}" || die "ffgl-render.exe cannot replace its own output"
  [[ -z "$(find build/windows/compare/sequence/windows -name '*.partial')" ]] ||
    die "ffgl-render.exe left temporary files behind"
  step "Windows: a video output is refused with exit status 2"
  local rc=0
  run_under_wine "$WINDOWS_RENDER" "$(wine_path "$WINDOWS_DLL")" -i "$(wine_path "$COMPARE_INPUT")/%04d.png" \
    -o "$out/clip.mp4" || rc=$?
  ((rc == 2)) || die "ffgl-render.exe answered a .mp4 output with exit status $rc, not 2"
  [[ ! -e build/windows/compare/sequence/windows/clip.mp4 ]] || die "ffgl-render.exe wrote clip.mp4"
  echo "refused"
}

# The performance log under Wine: a "perf_on" marker in the Wine user's Documents\KyvFX folder
# switches it on, and perf.log there must get a line of the log's format. This runs the shell
# lookup of the documents folder and the UTF-16 file calls for real. The pass timer's line is
# checked on the way. Needs the prefix that the earlier runs made.
check_perf_log_under_wine() {
  step "Performance log and pass timer under Wine"
  local documents=$ROOT/$WINEPREFIX_DIR/drive_c/users/$(id -un)/Documents
  [[ -e "$documents" ]] || die "no Documents folder for the Wine user at $documents"
  # Wine may link Documents to the Unix user's own folder: keep the test inside the prefix.
  if [[ -L "$documents" ]]; then
    rm "$documents"
    mkdir "$documents"
  fi
  local dir=build/windows/compare/perf log=$documents/KyvFX/perf.log
  rm -rf "$dir" "$documents/KyvFX"
  mkdir -p "$dir" "$documents/KyvFX"
  : >"$documents/KyvFX/perf_on"
  run_under_wine "$WINDOWS_RENDER" "$(wine_path "$WINDOWS_DLL")" --benchmark --pass-times --perf-log \
    --size 64x36 --frames 30 2>&1 | tr -d '\r' >"$dir/output.txt" ||
    { cat "$dir/output.txt"; die "ffgl-render.exe failed under Wine"; }
  local number='[ ]*-?[0-9]+\.[0-9]{2}' line_format
  line_format="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  "
  line_format+=$(printf '%-16s  %5dx%-5d scale %3d%%' "Zade Kestrovane" 64 36 100)
  line_format+="  [ ]*[0-9]+\.[0-9] fps  gpu $number ms \(max $number\)  cpu $number ms \(max $number\)$"
  [[ -f "$log" ]] || die "no perf.log in the Wine user's Documents\\KyvFX folder"
  grep -Eq "$line_format" "$log" || { cat "$log"; die "perf.log holds no line of the log's format"; }
  echo "perf.log: $(grep -E "$line_format" "$log" | head -1)"
  local pass_format='^\[plug-in\] Zade Kestrovane: passes ms: stab [0-9.]+ fields [0-9.]+ hist [0-9.]+ pre [0-9.]+ state [0-9.]+ main [0-9.]+ blit [0-9.]+ debris [0-9.]+$'
  grep -Eq "$pass_format" "$dir/output.txt" || { cat "$dir/output.txt"; die "no pass-time line from the plug-in's log on stderr"; }
  echo "stderr:   $(grep -E "$pass_format" "$dir/output.txt" | head -1)"
  grep -E '^(plug-in|performance log)' "$dir/output.txt"
}

# --- softpipe -----------------------------------------------------------------

# Mesa's softpipe rasterises with its own conversion, filtering and rounding code: a test that
# passes on llvmpipe and fails there has found an assumption about the renderer. It runs shaders
# many times slower, so it runs what would show one, two tests at a time (it draws on one
# thread): the context, every pass against its model, the round trips, the padded, float and
# Mix 0 inputs, the twin instances whose states must settle alike; then every feature end to end
# through ffgl-render on a small picture. Tests that compare two paths on one renderer (program
# variants, the debris drawing against its loop) and the object
# lifecycles stay on llvmpipe.
RENDERER_TESTS='^GLContext\.|^(MaskField|BlurStorage|MotionField|MotionHistory|FieldPass|BodyPhysics|InertiaTiles)Test\.'
RENDERER_TESTS+='|^(Field|Library|BrandLogo)Test\.|^DebrisSimulation\.|^DebrisDrawing\.(DigitalBlocks|OnAnOpaque|Sparks)'
RENDERER_TESTS+='|PaddedInput|NonFiniteInput|TwinInstances|MixZero'
SOFTPIPE_OUT=build/softpipe

run_on_softpipe() {
  export GALLIUM_DRIVER=softpipe
  step "Tests on softpipe (ctest, preset linux, two at a time)"
  ctest --preset linux -j2 -R "$RENDERER_TESTS"
  rm -rf "$SOFTPIPE_OUT"
  step "Every feature end to end on softpipe"
  "$LINUX_RENDER" "$LINUX_MODULE" --demo "$SOFTPIPE_OUT/features" --size 128x72 --frames 6 --quiet \
    --set Levels=6 --set Volume_3D=0.6 --set Studio_3D=0.5 --set Motion_Mode=Motion --set Scope=Person \
    --set Mask_Source="Luma Key" --set Inertia=2 --set Render_Scale=75%
  "$LINUX_RENDER" "$LINUX_MODULE" --demo "$SOFTPIPE_OUT/debris" --size 128x72 --frames 6 --quiet \
    --set Material="Leaf Paper" --set Debris=1 --set Scope=Person
}

# --- Zink ---------------------------------------------------------------------

# Mesa's Zink (OpenGL on Vulkan) over lavapipe is a third implementation, with its own
# filtering and conversions, and one that compiles in the background as GPU drivers do: a
# linked program stays "not complete" for a while. Without the last two variables it builds a
# shader for every new uniform value, and a Vulkan layer prints warnings. It runs the
# renderer-sensitive selection, the tests whose programs build while frames go on, and every
# feature end to end against llvmpipe (the table of scripts/feature_renders.py).
ZINK_TESTS="$RENDERER_TESTS"'|^DebrisLifecycle\.|^FrameworkLifecycleTest\.|^MainProgramVariantsTest\.AChange'

run_on_zink() {
  export GALLIUM_DRIVER=zink ZINK_INLINE_UNIFORMS=false NODEVICE_SELECT=1
  step "Tests on Zink over lavapipe (ctest, preset linux)"
  ctest --preset linux -j2 -R "$ZINK_TESTS"
  step "Every feature end to end on Zink, against llvmpipe"
  python3 scripts/feature_renders.py table "$LINUX_RENDER" "$LINUX_MODULE" --drivers llvmpipe,zink
}

# --- commands -----------------------------------------------------------------

cmd_demo() {
  install_packages "${LINUX_PACKAGES[@]}"
  build_linux ZadeKestrovane ffgl-render ffgl-play
  run_demo
}

cmd_test() {
  install_packages "${LINUX_PACKAGES[@]}"
  build_linux
  run_tests
}

cmd_sanitize() {
  install_packages "${LINUX_PACKAGES[@]}"
  export_sanitizer_options
  build_preset sanitize
  # LeakSanitizer's tracer crashes at exit reading the thread-local storage of the software
  # driver after EGL has unloaded it; preloaded, the driver stays. ASan's runtime comes first.
  local preload
  preload="$(gcc -print-file-name=libasan.so) /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
  step "Tests under ASan and UBSan (ctest, preset sanitize)"
  LD_PRELOAD=$preload ctest --preset sanitize -E "$SANITIZE_SKIPPED_TESTS"
  step "Soak under ASan and UBSan: $SANITIZE_SOAK_FRAMES frames after the warm-up"
  LD_PRELOAD=$preload build/sanitize/tools/ffgl-stress soak build/sanitize/module/ZadeKestrovane.so \
    --frames "$SANITIZE_SOAK_FRAMES" --resident-growth-mib "$SANITIZE_SOAK_GROWTH_MIB"
}

# Two outputs rendered on two threads, each with its own context, through the module built with
# ThreadSanitizer: the shared tables (programs, pooled targets, instances, contexts, the pass
# timer). The driver is not instrumented: tsan.supp says what of it is set aside, and why.
cmd_tsan() {
  install_packages "${LINUX_PACKAGES[@]}"
  build_preset tsan ZadeKestrovane stress_tests
  step "Two threads with their own contexts under ThreadSanitizer"
  TSAN_OPTIONS="halt_on_error=1:suppressions=$ROOT/tests/sanitizers/tsan.supp" \
    build/tsan/tests/stress_tests --gtest_filter='HostContexts.TwoThreadsWithTheirOwnContextsRenderAThousandFramesEach'
}

# A short soak through the module under memcheck: instances made, rendered, resized and
# released, then the module unloaded, so a leak of ours shows as definitely lost. ffgl-stress,
# not ffgl-render: FFmpeg's libraries pull in code that memcheck cannot run on this machine's
# processor. Mesa's disk shader cache stays off (its compression reads bytes it never set);
# what else comes from the loader or the driver is suppressed by name in valgrind.supp. The
# process's resident memory is mostly memcheck's own here: the soak's bound on it is lifted.
cmd_memcheck() {
  install_packages "${LINUX_PACKAGES[@]}" valgrind
  build_linux ZadeKestrovane ffgl-stress
  step "Memcheck: $MEMCHECK_SOAK_FRAMES soak frames through $LINUX_MODULE"
  MESA_SHADER_CACHE_DISABLE=true valgrind --error-exitcode=1 --leak-check=full \
    --errors-for-leak-kinds=definite --show-leak-kinds=definite \
    --suppressions=tests/sanitizers/valgrind.supp \
    "$LINUX_STRESS" soak "$LINUX_MODULE" --warm-up-frames 0 --frames "$MEMCHECK_SOAK_FRAMES" \
    --resident-growth-mib 4096
}

cmd_softpipe() {
  install_packages "${LINUX_PACKAGES[@]}"
  build_linux
  run_on_softpipe
}

cmd_zink() {
  install_packages "${LINUX_PACKAGES[@]}" "${ZINK_PACKAGES[@]}"
  build_linux
  run_on_zink
}

cmd_windows() {
  install_packages "${LINUX_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  fetch_glew_source
  build_windows
  check_dll_linkage
  build_linux ZadeKestrovane ffgl-render
  trap remove_wine_prefix EXIT
  step "Folder candidates of the performance log with non-ASCII names, under Wine"
  run_under_wine "$WINDOWS_FOLDERS_TEST" | tr -d '\r' || die "the folder candidates lost their non-ASCII names"
  compare_with_linux info --info MODULE
  compare_with_linux demo MODULE --demo OUT
  compare_with_linux performer MODULE --demo OUT --frames 12 --set Motion_Mode=Motion --set Scope=Person \
    --set Volume_3D=0.6 --set Studio_3D=0.6 --set Inertia=2
  compare_with_linux features MODULE --demo OUT --frames 8 --set Levels=6 --set Volume_3D=0.6 \
    --set Studio_3D=0.5 --set Motion_Mode=Motion --set Scope=Person --set Material=Auto \
    --set Render_Scale=50%
  # Every debris pass: pieces born from the moving keyed figure, simulated, captured and drawn.
  compare_with_linux debris MODULE --demo OUT --size 320x180 --frames 10 -o OUT/%04d.png --quiet \
    --set "Material=Leaf Paper" --set Debris=1 --set Scope=Person --set Render_Scale=75%
  check_windows_sequences
  check_perf_log_under_wine
  step "Soak under Wine: $WINE_SOAK_FRAMES frames after the warm-up, through $WINDOWS_DLL"
  run_under_wine "$WINDOWS_STRESS" soak "$(wine_path "$WINDOWS_DLL")" --frames "$WINE_SOAK_FRAMES" | tr -d '\r' ||
    die "the soak failed under Wine"
  remove_wine_prefix
  trap - EXIT
}

main() {
  local command=${1:-demo}
  case "$command" in
    demo|test|windows|sanitize|tsan|memcheck|softpipe|zink) "cmd_$command" ;;
    -h|--help|help) sed -n '2,10p' "$ROOT/build.sh" | sed 's/^# \{0,1\}//'; return ;;
    *) die "unknown command '$command' (use demo, test, windows, sanitize, tsan, memcheck, softpipe or zink)" ;;
  esac
  step "Done: $command"
}

main "$@"
