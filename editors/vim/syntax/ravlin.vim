" Vim syntax file
" Language:	sequencer microcode (ravlin)
"
" A line is split into tokens at blanks, tabs, '.' and '|'. Its first token
" says what the line is, and the place of each operand says what it is, so
" every item below is found by what stands before it on its line. A token
" that begins with '#' starts a comment; a '#' inside a token does not.

if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" A delimiter, a token that is not a comment, and the end of a token.
let s:delim = '[ \t.|]'
let s:token = '[^ \t.|#][^ \t.|]*'
let s:end = '\%([^ \t.|]\)\@!'

" after(keyword, count): the place after the keyword and `count` operands
" (or at least that many when `count` ends in ','), at the start of a token.
function! s:after(keyword, count) abort
  return '\%(^' . s:delim . '*' . a:keyword . '\%(' . s:delim . '\+' . s:token . '\)\{' . a:count . '}'
        \ . s:delim . '\+\)\@<='
endfunction

" syn match <group> at the place `after(keyword, count)` with `pattern`.
function! s:operand(group, keyword, count, pattern) abort
  execute 'syntax match' a:group '"' . s:after(a:keyword, a:count) . a:pattern . '"'
endfunction

let s:bits = '_*[01][01_]*' . s:end
let s:decimal = '[0-9]\+' . s:end
let s:macro = '[A-Z][^ \t.|]*' . s:end

" Statements and directives: the first token of a line.
execute 'syntax match ravlinStatement "^' . s:delim . '*\zs\%(CLASS\|DEFINE\|TEMPLATE\|LABEL\)' . s:end . '"'
execute 'syntax match ravlinHeader "^' . s:delim . '*\zsNUMBER' . s:end . '"'
execute 'syntax match ravlinDirective "^' . s:delim . '*\zs`\%(if\|else\|endif\)' . s:end . '"'

" NUMBER OF ADDRESS BITS <n> (the compiler reads only NUMBER).
call s:operand('ravlinHeader', 'NUMBER', '0,', '\%(OF\|ADDRESS\|BITS\)' . s:end)
call s:operand('ravlinNumber', 'NUMBER', '0,', s:decimal)

" `if <condition>
call s:operand('ravlinNumber', '`if', 0, s:decimal)
call s:operand('ravlinMacro', '`if', 0, s:macro)

" CLASS <class_name> <class_width> [<expanded_width> <pad_value>]
call s:operand('ravlinClass', 'CLASS', 0, s:token)
for s:place in [1, 2]
  call s:operand('ravlinNumber', 'CLASS', s:place, s:decimal)
  call s:operand('ravlinMacro', 'CLASS', s:place, s:macro)
endfor
call s:operand('ravlinBits', 'CLASS', 3, s:bits)
call s:operand('ravlinMacro', 'CLASS', 3, s:macro)

" DEFINE <class_name> <signal_name> <signal_value> [DEFAULT]
call s:operand('ravlinClass', 'DEFINE', 0, s:token)
call s:operand('ravlinSignal', 'DEFINE', 1, s:token)
call s:operand('ravlinBits', 'DEFINE', 2, s:bits)
call s:operand('ravlinMacro', 'DEFINE', 2, s:macro)
call s:operand('ravlinDefault', 'DEFINE', 3, 'DEFAULT' . s:end)

" TEMPLATE <class_name>[.<class_name>]...
call s:operand('ravlinClass', 'TEMPLATE', '0,', s:token)

" LABEL <label_name> <signal_name>[ | <signal_name>]...
call s:operand('ravlinLabel', 'LABEL', 0, s:token)
call s:operand('ravlinSignal', 'LABEL', '1,', s:token)

execute 'syntax match ravlinComment "\%(^\|' . s:delim . '\)\@1<=#.*" contains=ravlinTodo,@Spell'
syntax keyword ravlinTodo contained TODO FIXME XXX

highlight default link ravlinStatement Statement
highlight default link ravlinHeader Statement
highlight default link ravlinDefault Keyword
highlight default link ravlinDirective PreCondit
highlight default link ravlinClass Type
highlight default link ravlinSignal Identifier
highlight default link ravlinLabel Function
highlight default link ravlinBits Number
highlight default link ravlinNumber Number
highlight default link ravlinMacro Macro
highlight default link ravlinComment Comment
highlight default link ravlinTodo Todo

delfunction s:after
delfunction s:operand
unlet s:delim s:token s:end s:bits s:decimal s:macro s:place

let b:current_syntax = 'ravlin'

let &cpo = s:cpo_save
unlet s:cpo_save
