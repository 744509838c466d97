" Vim compiler file
" Compiler:	ravlin, the sequencer microcode compiler
"
" Reads the messages of both formats into the quickfix list:
"   -diagnostics plain (the default)
"       Error: inst.seq(14): Unknown signal "AC_ACT_BO"
"       Error: inst.seq(14): Syntax: LABEL <label_name> <signal_name>[ | <signal_name>]...
"   -diagnostics gnu
"       inst.seq:14:14: error: Unknown signal "AC_ACT_BO"
"          14 | LABEL ACT0   AC_ACT_BO WAIT
"             |              ^~~~~~~~~
"       inst.seq:14:14: note: did you mean "AC_ACT_B0"?
" A plain message spread over several lines is one entry; in the GNU format
" every error, warning and note is an entry of its own, and the source line
" and caret under it are left out.

if exists('current_compiler')
  finish
endif
let current_compiler = 'ravlin'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" Lines that never make an entry: the banner, progress and the usage line.
let s:formats = [
      \ '%-GTessaro Sequencer Microcode Compiler',
      \ '%-GCopyright (C) %.%#',
      \ '%-GInfo: %.%#',
      \ '%-GUsage: %.%#',
      \ ]
" The plain format. A message's further lines repeat its location (or, after
" a second DEFAULT, have none) and cannot be told from a new message by their
" shape, only by their text; they are tried first, while a message is open,
" and the look-ahead keeps their first words in the text. A second DEFAULT's
" first line has no blank after "Error:".
let s:formats += [
      \ '%CError: %f(%l): %\%%(Syntax: %\|Expected keyword %\|Legal class name in this scope is %\|The signals are: %\)%\@=%m',
      \ '%CError: %\%%(Current signal: %\|Pre-existing Default: %\|A maximum of one default signal %\)%\@=%m',
      \ '%EError:%\s%\=%f(%l): %m',
      \ '%WWarning: %f(%l): %m',
      \ '%EError: %m',
      \ '%WWarning: %m',
      \ ]
" The GNU format: the source line and the caret line under a message (a line
" number, or blanks, then " |") are no entries.
let s:formats += [
      \ '%-G%\s%#%\d%# |%.%#',
      \ '%E%f:%l:%c: error: %m',
      \ '%W%f:%l:%c: warning: %m',
      \ '%N%f:%l:%c: note: %m',
      \ '%Eravlin: error: %m',
      \ '%Wravlin: warning: %m',
      \ '%Nravlin: note: %m',
      \ ]
execute 'CompilerSet errorformat=' . escape(join(s:formats, ','), ' \|"')
unlet s:formats

let &cpo = s:cpo_save
unlet s:cpo_save
