" Reads compiler output files into the quickfix list with the compiler
" plugin and writes every entry as JSON, one list per file, into $OUT.
" Arguments: the output files; each is read from its own folder, as :make
" run there would see it.
compiler ravlin
let s:result = []
for s:output in map(argv(), 'fnamemodify(v:val, ":p")')
  execute 'cd ' . fnameescape(fnamemodify(s:output, ':h'))
  execute 'cgetfile ' . fnameescape(fnamemodify(s:output, ':t'))
  let s:entries = []
  for s:entry in getqflist()
    call add(s:entries, {'file': s:entry.bufnr ? bufname(s:entry.bufnr) : v:null,
          \ 'readable': s:entry.bufnr ? filereadable(bufname(s:entry.bufnr)) : 0,
          \ 'line': s:entry.lnum, 'column': s:entry.col, 'type': s:entry.type,
          \ 'valid': s:entry.valid, 'text': s:entry.text})
  endfor
  call add(s:result, s:entries)
endfor
call writefile([json_encode(s:result)], $OUT)
qall!
