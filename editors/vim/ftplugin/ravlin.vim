" Vim filetype plugin
" Language:	sequencer microcode (ravlin)

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

" A comment is a token that begins with '#', to the end of the line.
setlocal comments=:# commentstring=#\ %s
setlocal formatoptions-=t formatoptions+=croql

let b:undo_ftplugin = 'setlocal comments< commentstring< formatoptions<'
