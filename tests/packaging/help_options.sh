# shellcheck shell=bash
# Shared by the packaging tests: the subcommands and options a program's --help lists.

# The subcommands under "Subcommands:" in the help text on stdin.
help_subcommands() {
  awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && /^[^ ]/ {on = 0}'
}

# Every option (-x, --name) in the "Options:" part of the help text on stdin.
help_options() {
  awk '/^Options:/ {on = 1; next} on && /^[^ ]/ {on = 0} on' |
    grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u
}

# "OPTION CHOICE..." for every option with a fixed set of values ("--format TEXT:{text,json}").
help_choices() {
  grep -oE -- '--[a-z-]+ TEXT:\{[^}]*\}' | sed -E 's/ TEXT:\{(.*)\}/ \1/; s/,/ /g'
}
