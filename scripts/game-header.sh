# Reads the game's facts from its own header, src/presentation.hpp, for the shell scripts that need them (the package test, the memcheck session); sourced with the source folder in $source_dir.
# shellcheck shell=sh
# shellcheck disable=SC2154 # source_dir is the sourcing script's.

# A whole-number constant of the header ("inline constexpr int NAME = N;").
game_constant() {
    value=$(sed -n "s/^inline constexpr int $1 = \([0-9]*\);.*/\1/p" "$source_dir/src/presentation.hpp")
    [ -n "$value" ] || { echo "src/presentation.hpp declares no constexpr int $1" >&2; exit 1; }
    echo "$value"
}

# The paths of the pictures and sounds in load order, a line each, from the
# header's tables: a row a line, opening with its field and its path
# ({&ImageSet::grid, "images/grid.bmp", ...}).
game_files() {
    files=$(sed -n 's/^ *{&\(Image\|Sound\)Set::[a-z0-9_]*, "\([^"]*\)".*/\2/p' "$source_dir/src/presentation.hpp")
    [ -n "$files" ] || { echo "src/presentation.hpp lists no pictures or sounds in the form read here" >&2; exit 1; }
    echo "$files"
}

# The path of the picture of one ImageSet field.
game_picture() {
    file=$(sed -n "s/^ *{&ImageSet::$1, \"\([^\"]*\)\".*/\1/p" "$source_dir/src/presentation.hpp")
    [ -n "$file" ] || { echo "src/presentation.hpp lists no picture $1" >&2; exit 1; }
    echo "$file"
}
