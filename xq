#!/usr/bin/env bash
# The project's one entry point: run, test, build, init, bench, fuzz.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Where the caller stands: relative paths on the command line are taken from there.
caller=$PWD
cd "$top"

# Debian packages the build, the data kit and the tests need (xvfb: the tests' X display).
PACKAGES=(
    cmake g++ clang pkg-config libclang-rt-14-dev googletest libgtest-dev libcrypt-dev
    libsdl2-dev libpng-dev libfreetype-dev libbz2-dev libopencc-dev libopencc-data libuchardet-dev
    xvfb
    xfonts-intl-chinese xfonts-terminus unifont libchewing3-data unicode-data
    fonts-arphic-ukai fonts-arphic-uming fonts-arphic-bkai00mp fonts-arphic-bsmi00lp fonts-wqy-zenhei
)
# Installed when present in the archive, never required (the default engine, the perft comparison).
OPTIONAL_PACKAGES=(fairy-stockfish)

BUILD=${XQ_BUILD:-$top/build}
TEST_BUILD=${XQ_TEST_BUILD:-$top/build-test}
FUZZ_BUILD=${XQ_FUZZ_BUILD:-$top/build-fuzz}
# Parallel build jobs: the machine's cores, at most 6 (XQ_JOBS overrides).
JOBS=${XQ_JOBS:-$(n=$(nproc 2>/dev/null || echo 2); [ "$n" -gt 6 ] && n=6; echo "$n")}

need_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    local optional=()
    for p in "${OPTIONAL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || optional+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ]; then return 0; fi
    if [ "$(id -u)" -ne 0 ]; then
        if [ ${#missing[@]} -eq 0 ]; then return 0; fi
        echo "Missing packages. Run:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    if [ ${#missing[@]} -gt 0 ]; then
        apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
    if [ ${#optional[@]} -gt 0 ]; then
        apt-get install -y -qq "${optional[@]}" >/dev/null 2>&1 || true
    fi
}

do_build() {
    cmake -S "$top" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" -j "$JOBS"
}

do_init() {
    local dir=${1:?usage: ./xq init DIR}
    case $dir in /*) ;; *) dir=$caller/$dir ;; esac
    mkdir -p "$dir"
    local share="$BUILD/share/xqclient"
    [ -d "$share" ] || { echo "No build in $BUILD: run ./xq build first"; exit 1; }
    # Files are copied under a name of their own and then renamed into place, so that two
    # runs preparing the directory at once never meet half a file (nor fail on each other's).
    local part="part.$$"
    # Data the client reads from its working directory (never overwriting the user's own).
    if [ -d "$top/data" ]; then
        for f in "$top"/data/*; do
            [ -e "$f" ] || continue
            local to="$dir/$(basename "$f")"
            if [ ! -e "$to" ]; then
                cp "$f" "$to.$part"
                mv -n "$to.$part" "$to"
                rm -f "$to.$part"
            fi
        done
    fi
    if [ -x "$top/tools/init-hook" ]; then "$top/tools/init-hook" "$dir" "$share"; fi
    # The built files are copied (a link left by an older init is replaced), so that the
    # directory keeps working when the checkout moves or its build is removed; each init
    # brings them up to date with the build.
    copy_built() {
        cp "$1" "$2.$part"
        mv -f "$2.$part" "$2"
    }
    for f in "$share"/*; do
        [ -f "$f" ] || continue
        copy_built "$f" "$dir/$(basename "$f")"
    done
    # The printer glyphs and the board picture are read from the working directory.
    for f in font.24 board40.40; do
        [ -f "$share/$f" ] || [ ! -f "$share/fonts/$f" ] || copy_built "$share/fonts/$f" "$dir/$f"
    done
    if [ -d "$share/fonts" ]; then
        # The fonts go to DIR/fonts, and path.et names that directory relative to DIR (the
        # client's current directory), well within the 79 characters path.et holds.
        [ -L "$dir/fonts" ] && rm -f "$dir/fonts"
        mkdir -p "$dir/fonts"
        for f in "$share"/fonts/*; do
            [ -f "$f" ] || continue
            copy_built "$f" "$dir/fonts/$(basename "$f")"
        done
        printf '%s\n' fonts > "$dir/path.et.$part"
        mv -f "$dir/path.et.$part" "$dir/path.et"
    fi
    echo "Working directory ready: $dir"
}

# The fuzz targets of tests/fuzz (clang, libFuzzer, the sanitizers).
fuzz_targets() {
    for f in "$top"/tests/fuzz/*_fuzz.cpp; do
        [ -e "$f" ] || continue
        local name
        name=$(basename "$f" _fuzz.cpp)
        printf 'fuzz_%s\n' "$name"
    done
}
do_fuzz_build() {
    CC=clang CXX=clang++ cmake -S "$top" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DXQ_SANITIZE=ON -DXQ_FUZZ=ON >/dev/null
    local t
    for t in $(fuzz_targets); do cmake --build "$FUZZ_BUILD" -j "$JOBS" --target "$t"; done
}
# Runs every fuzz target for SECONDS over its corpus (build-fuzz/corpus/NAME, seeded from
# tests/fuzz/NAME_seeds); a crash or a sanitizer report fails the run.
run_fuzz() {
    local seconds=$1 status=0 t name corpus
    local asan=${ASAN_OPTIONS:-detect_leaks=0}
    local ubsan=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    for t in $(fuzz_targets); do
        name=${t#fuzz_}
        corpus="$FUZZ_BUILD/corpus/$name"
        mkdir -p "$corpus"
        if [ -d "$top/tests/fuzz/${name}_seeds" ]; then cp -n "$top/tests/fuzz/${name}_seeds"/* "$corpus/"; fi
        echo "== $t: $seconds s"
        (cd "$FUZZ_BUILD/fuzz" && ASAN_OPTIONS=$asan UBSAN_OPTIONS=$ubsan "./$t" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$FUZZ_BUILD/fuzz/" \
            -print_final_stats=1 "$corpus") || status=1
    done
    return $status
}

# True when something accepts TCP connections at HOST PORT.
listening() {
    (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null
}

# Makes sure a local server listens at 127.0.0.1 PORT: when none does, starts xqntd there
# with the users file and the log in DIR, in a session of its own (a Ctrl-C or a closed
# terminal of this script does not reach it), and waits until it listens. The server serves
# every client that comes and stops by itself once no client has been connected for a few
# seconds, so it stays while any client of any ./xq run uses it.
SERVER_IDLE_SECONDS=3
local_server() {
    local port=$1 dir=$2 log=$2/xqntd.log
    listening 127.0.0.1 "$port" && return 0
    setsid "$BUILD/xqntd" --bind 127.0.0.1 --port "$port" --users "$dir/xqntd.users" \
        --idle-exit "$SERVER_IDLE_SECONDS" >"$log" 2>&1 </dev/null &
    local tries=0
    until grep -q '^xqntd: listening on' "$log" 2>/dev/null; do
        # Another ./xq run may have started its server at the same moment.
        if listening 127.0.0.1 "$port"; then return 0; fi
        if [ $tries -ge 200 ]; then
            echo "xqntd did not start; its log ($log):"
            cat "$log"
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.05
    done
}

# The index of the first argument whose first four letters are WORD in any case (as the
# client reads its keywords), leaving out the pair at index SKIP (-1: none), or -1.
keyword_index() {
    local word=$1 skip=$2 i=0 a
    shift 2
    for a in "$@"; do
        a=${a:0:4}
        if [ "$skip" -lt 0 ] || [ "$i" -lt "$skip" ] || [ "$i" -gt $((skip + 1)) ]; then
            if [ "${a^^}" = "$word" ]; then
                echo "$i"
                return
            fi
        fi
        i=$((i + 1))
    done
    echo -1
}

# The index of the NAME pair of the arguments as the client takes it (a NAME that is the last
# argument is no pair), or -1.
name_pair() {
    local n
    n=$(keyword_index NAME -1 "$@")
    if [ "$n" -ge 0 ] && [ $((n + 1)) -lt $# ]; then echo "$n"; else echo -1; fi
}

cmd=${1:-help}
shift || true
case "$cmd" in
    build)
        need_packages
        do_build
        ;;
    test)
        need_packages
        cmake -S "$top" -B "$TEST_BUILD" -DCMAKE_BUILD_TYPE=Debug -DXQ_SANITIZE=ON >/dev/null
        cmake --build "$TEST_BUILD" -j "$JOBS"
        # A short run of the fuzz targets first (no crash, no sanitizer report), so that the
        # run ends with ctest's summary.
        do_fuzz_build
        fuzz_status=0
        run_fuzz "${XQ_FUZZ_SMOKE_SECONDS:-10}" || fuzz_status=$?
        cd "$TEST_BUILD"
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        test_status=0
        ctest --output-on-failure -j "$JOBS" --timeout 300 || test_status=$?
        if [ "$fuzz_status" -ne 0 ]; then echo "The fuzz smoke run failed (see above)."; fi
        [ "$test_status" -ne 0 ] && exit "$test_status"
        exit "$fuzz_status"
        ;;
    fuzz)
        need_packages
        do_fuzz_build
        run_fuzz "${1:-300}"
        ;;
    init)
        do_init "$@"
        ;;
    run)
        # A password among the arguments is in the list of processes, where any program can
        # read it: refused, with the two ways that keep it out.
        p=$(keyword_index PASS "$(name_pair "$@")" "$@")
        if [ "$p" -ge 0 ]; then
            echo "./xq run takes no PASS argument: the list of processes would show the password." >&2
            echo "Put it in XQNT_PASSWORD (read -rs XQNT_PASSWORD; export XQNT_PASSWORD), or leave" >&2
            echo "it out and type it when the server asks." >&2
            exit 2
        fi
        # The password goes to the client only, not to the builds or the server.
        password_given=${XQNT_PASSWORD+yes}
        password=${XQNT_PASSWORD-}
        unset XQNT_PASSWORD
        need_packages
        [ -f "$BUILD/CMakeCache.txt" ] ||
            cmake -S "$top" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$BUILD" -j "$JOBS" --target xqclient xqntd mkdata_run
        home=${XQ_HOME:-$HOME/.local/share/xqclient}
        case $home in /*) ;; *) home=$caller/$home ;; esac
        do_init "$home" >/dev/null
        cd "$home"
        # Nothing but a login name (NAME ...): play on the local server at 127.0.0.1, port
        # XQ_PORT (5555), started here unless one listens already. "-NAME" (offline) and every
        # other argument list go to the client unchanged.
        n=$(name_pair "$@")
        if [ $# -eq 0 ] || { [ "$n" -ge 0 ] && [ $# -eq 2 ]; }; then
            port=${XQ_PORT:-5555}
            local_server "$port" "$home"
            set -- "$@" 127.0.0.1 "$port"
        fi
        status=0
        if [ -n "$password_given" ]; then
            XQNT_PASSWORD=$password "$BUILD/xqclient" "$@" || status=$?
        else
            "$BUILD/xqclient" "$@" || status=$?
        fi
        exit $status
        ;;
    bench)
        need_packages
        do_build
        status=0
        for b in "$BUILD"/bench/bench_*; do
            [ -x "$b" ] || continue
            echo "== $(basename "$b")"
            "$b" || status=1
        done
        exit $status
        ;;
    *)
        echo "usage: ./xq run [client arguments] | test | build | init DIR | bench | fuzz [SECONDS]"
        exit 2
        ;;
esac
