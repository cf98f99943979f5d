#!/usr/bin/env bash
# Builds the C programs of the corpus with SDCC for the Z80, each linked at $0000 behind the
# runtime's own start-up code, with the runtime compiled from its sources in SDCC's library
# folder rather than taken from the prebuilt library: only compiled modules have listings, and
# the linker (-u) rewrites every listing it links into a .rst with the final addresses.
# Only the runtime modules that some program links are compiled, each once, in the output folder.
#
# Usage: build_sdcc_programs.sh OUTPUT_FOLDER PROGRAM.c...
# Writes OUTPUT_FOLDER/NAME/NAME.ihx and the .rst listings of everything linked into it.
set -euo pipefail

output=$1
shift
library_sources=$(dirname "$(command -v sdcc)")/../share/sdcc/lib/src
runtime=$output/runtime
mkdir -p "$runtime"

# The runtime's Z80 assembler sources stand in for its C sources of the same module.
compile_runtime_module() {
  local module=$1
  [ -f "$runtime/$module.rel" ] && return
  if [ -f "$library_sources/z80/$module.s" ]; then
    sdasz80 -plosgffw "$runtime/$module.rel" "$library_sources/z80/$module.s"
  else
    sdcc -mz80 --std-c11 -c "$library_sources/$module.c" -o "$runtime/$module.rel"
  fi
}

# The modules of the prebuilt library that the link last took, from its map:
# "/usr/share/sdcc/lib/z80/z80.lib    [ _divslong.rel ]".
modules_taken_from_library() {
  awk '/z80\.lib/ && $2 == "[" { sub(/\.rel$/, "", $3); print $3 }' "$1"
}

link() {
  local folder=$1 name=$2
  shift 2
  sdcc -mz80 --no-std-crt0 --code-loc 0x0200 --data-loc 0xC000 -Wl-m "$@" \
    -o "$folder/$name.ihx" "$folder/crt0.rel" "$folder/$name.rel" "${modules[@]/#/$folder/}"
}

compile_runtime_module crt0
for source in "$@"; do
  name=$(basename "$source" .c)
  folder=$output/$name
  rm -rf "$folder"
  mkdir -p "$folder"
  sdcc -mz80 --std-c11 -c "$source" -o "$folder/$name.rel"
  cp "$runtime/crt0.rel" "$runtime/crt0.lst" "$folder/"
  modules=()
  # Each round links with the prebuilt library filling the gaps, then compiles what it took,
  # until the program's own modules cover every symbol.
  while :; do
    link "$folder" "$name"
    taken=$(modules_taken_from_library "$folder/$name.map")
    [ -z "$taken" ] && break
    for module in $taken; do
      compile_runtime_module "$module"
      cp "$runtime/$module.rel" "$runtime/$module.lst" "$folder/"
      modules+=("$module.rel")
    done
  done
  link "$folder" "$name" --nostdlib -Wl-u
done
