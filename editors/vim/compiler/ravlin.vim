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

let s:formats = [
      \ '%-GTessaro Sequencer Microcode Compiler',
      \ '%-GCopyright (C) %.%#',
      \ '%-GInfo: %.%#',
      \ '%-GUsage: %.%#',
      \ '%CError: %f(%l): %\%%(Syntax: %\|Expected keyword %\|Legal class name in this scope is %\|The signals are: %\)%\@=%m',
      \ '%CError: %\%%(Current signal: %\|Pre-existing Default: %\|A maximum of one default signal %\)%\@=%m',
      \ '%EError:%\s%\=%f(%l): %m',
      \ '%WWarning: %f(%l): %m',
      \ '%EError: %m',
      \ '%WWarning: %m',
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
