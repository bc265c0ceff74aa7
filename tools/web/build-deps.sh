#!/usr/bin/env bash
# Builds the browser build's libraries for wasm from Debian's own source packages.
#
#   tools/web/build-deps.sh [ROOT]      (ROOT defaults to build/web-deps)
#
# The result lands in ROOT/<hash>/ (lib/, include/, and json/ holding only nlohmann/), where the
# hash covers the source package versions, the emscripten version and this script, so a second run
# finds it and does nothing. The last line printed is that folder. Needs emscripten, dpkg-dev,
# tcl, unicode-data, nlohmann-json3-dev and network access to the Debian archive on the first run.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(mkdir -p "${1:-build/web-deps}" && cd "${1:-build/web-deps}" && pwd)
export NODE_PATH=/usr/share/nodejs
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

packages=(libsdl2 freetype libsdl2-ttf libsdl2-mixer libsdl2-image sqlite3 re2)

# A deb-src list of the same archive the machine installs from, kept beside the cache so the
# system's apt configuration is never touched.
apt_dir=$root/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/src.sources" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
if [ ! -f "$apt_dir/src.sources" ]; then
  uri=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1 | awk '{print $2}')
  [ -n "$uri" ] || uri=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | grep -v security | head -1 | awk '{print $2}')
  [ -n "$uri" ] || { echo "build-deps: no Debian archive found in the apt sources" >&2; exit 1; }
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat > "$apt_dir/src.sources.new" <<EOF
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  mv "$apt_dir/src.sources.new" "$apt_dir/src.sources"
fi
if ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
  apt-get "${apt_opts[@]}" update -qq
fi

version_of() {
  apt-cache "${apt_opts[@]}" showsrc --only-source "$1" 2>/dev/null |
    awk '/^Version:/ {print $2}' | sort -V | tail -1
}
versions=""
for p in "${packages[@]}"; do
  v=$(version_of "$p")
  [ -n "$v" ] || { echo "build-deps: no source package $p in $apt_dir" >&2; exit 1; }
  versions+="$p=$v "
done
emcc_version=$(emcc --version | head -1)
hash=$( { echo "$versions"; echo "$emcc_version"; cat "$0"; } | sha256sum | cut -c1-16)
prefix=$root/$hash
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
echo "build-deps: building $versions" >&2
rm -rf "$prefix"
mkdir -p "$prefix"
src=$root/src/$hash
rm -rf "$src" && mkdir -p "$src"

fetch() {  # fetch PKG [unpack]: the source package in $src/PKG, unpacked with Debian's patches
  mkdir -p "$src/$1"
  (cd "$src/$1" && apt-get "${apt_opts[@]}" source -qq "$1=$(version_of "$1")" >/dev/null 2>&1 ||
     apt-get "${apt_opts[@]}" source "$1=$(version_of "$1")")
  find "$src/$1" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_build() {  # cmake_build SOURCE_DIR ARGS...: configure, build and install into $prefix
  local dir=$1; shift
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$dir/configure.log" 2>&1 || { tail -40 "$dir/configure.log" >&2; return 1; }
  ninja -C "$dir/build-web" -j "$jobs" install >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log" >&2; return 1; }
}

d=$(fetch libsdl2)
cmake_build "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

d=$(fetch freetype)
cmake_build "$d" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON

d=$(fetch libsdl2-ttf)
cmake_build "$d" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# The game's clips are OGG and MP3; both decoders ship inside SDL_mixer's own source.
d=$(fetch libsdl2-mixer)
cmake_build "$d" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON \
  -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_SAMPLES=OFF

d=$(fetch libsdl2-image)
cmake_build "$d" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_SAMPLES=OFF

# SQLite's source package is the full tree: the amalgamation is generated natively (with tclsh),
# then compiled for wasm. The web build has no threads and loads no extensions.
d=$(fetch sqlite3)
mkdir -p "$d/build-native"
(cd "$d/build-native" && ../configure --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
  { tail -40 "$d/build-native/make.log" >&2; exit 1; }
emcc -O2 -c "$d/build-native/sqlite3.c" -o "$d/build-native/sqlite3.o" -DSQLITE_THREADSAFE=0 \
  -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0
mkdir -p "$prefix/lib" "$prefix/include"
emar rcs "$prefix/lib/libsqlite3.a" "$d/build-native/sqlite3.o"
cp "$d/build-native/sqlite3.h" "$d/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
  cp "$d/build-native/sqlite3.h" "$prefix/include/"

# Debian's RE2 source leaves out its generated Unicode tables; its own scripts make them from
# Debian's unicode-data (a Debian patch points them there).
d=$(fetch re2)
(cd "$d" && perl re2/make_perl_groups.pl > re2/perl_groups.cc &&
  python3 re2/make_unicode_groups.py > re2/unicode_groups.cc &&
  python3 re2/make_unicode_casefold.py > re2/unicode_casefold.cc)
cmake_build "$d" -DRE2_BUILD_TESTING=OFF

# nlohmann-json is header-only: the web build reads Debian's headers through a folder that holds
# nothing else, so no other system header leaks into the wasm compile.
mkdir -p "$prefix/json"
ln -sfn /usr/include/nlohmann "$prefix/json/nlohmann"

echo "$versions" > "$prefix/.complete"
rm -rf "$src"
echo "build-deps: done" >&2
echo "$prefix"
