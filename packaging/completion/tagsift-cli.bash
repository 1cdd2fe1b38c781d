# bash completion for tagsift-cli: subcommands, their options, and the values those options
# take (fixed choices, or files).

_tagsift_cli() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion -n = || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi

  local commands="check clear-themedata repair render numtotext lint fields"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case " $commands " in
      *" ${words[i]} "*) command=${words[i]}; break ;;
    esac
  done

  # Values of the option just typed.
  case $prev in
    --format)
      if [[ $command == lint ]]; then
        COMPREPLY=($(compgen -W "text json sarif" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "text json" -- "$cur"))
      fi
      return
      ;;
    --template-format) COMPREPLY=($(compgen -W "auto rtf text" -- "$cur")); return ;;
    --memo-format) COMPREPLY=($(compgen -W "text rtf auto rtfline plain" -- "$cur")); return ;;
    --lang) COMPREPLY=($(compgen -W "EN CZ" -- "$cur")); return ;;
    --currency) COMPREPLY=($(compgen -W "short long" -- "$cur")); return ;;
    --locale) COMPREPLY=($(compgen -W "en_US cs_CZ de_DE" -- "$cur")); return ;;
    --shard) COMPREPLY=($(compgen -W "slurm" -- "$cur")); return ;;
    -o | --output | --db | --summary)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --codepage | --txt-codepage | --default-charset | --var | --query | --printer | --copies | \
      --burst | --filter | -j | --jobs | --max-input-size | --max-report-size | --query-timeout | \
      --max-nesting-depth | \
      --subcurrency | --separator | --field-not-found | --max-section-rows | \
      --default-date-format | --default-time-format | --default-numeric-format | \
      --default-boolean-format | --default-calc-format)
      return
      ;;
  esac

  local options
  case $command in
    "")
      COMPREPLY=($(compgen -W "$commands -h --help --version" -- "$cur"))
      return
      ;;
    check)
      options="-h --help --extract-inner-tags --explain --format --template-format --max-input-size
        --codepage"
      ;;
    clear-themedata) options="-h --help --backup --codepage" ;;
    repair) options="-h --help --backup --dry-run --codepage" ;;
    render)
      options="-h --help -o --output --csv --json --db --query --var --template-format --codepage
        --txt-codepage --default-charset --locale --default-date-format --default-time-format
        --default-numeric-format --default-boolean-format --default-calc-format --memo-format
        --field-not-found --raise-unknown-field --convert-scientific --append --open --print
        --printer --copies --max-section-rows --max-input-size --max-report-size --query-timeout
        --max-nesting-depth --burst --filter -j --jobs --shard --summary"
      ;;
    numtotext) options="-h --help --lang --currency --subcurrency --separator" ;;
    lint)
      options="-h --help --csv --json --db --query --var --format --template-format --codepage
        --locale"
      ;;
    fields) options="-h --help --format --template-format --codepage" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command != numtotext ]]; then
    # Templates and data files; --csv and --json take L=FILE, completed as a file after "L=".
    if [[ $cur == [A-Za-z]=* && ($prev == --csv || $prev == --json) ]]; then
      COMPREPLY=($(compgen -f -P "${cur:0:2}" -- "${cur:2}"))
    else
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
  fi
}
complete -o filenames -F _tagsift_cli tagsift-cli
