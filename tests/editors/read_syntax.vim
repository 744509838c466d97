" Opens each argument as Vim would with the plugin installed and writes, as
" JSON into $OUT, its 'filetype', 'commentstring' and the syntax group of
" every character of every line.
filetype plugin on
syntax on
let s:result = {}
for s:file in map(argv(), 'fnamemodify(v:val, ":p")')
  execute 'edit ' . fnameescape(s:file)
  let s:groups = []
  for s:line in range(1, line('$'))
    call add(s:groups, map(range(1, len(getline(s:line))), 'synIDattr(synID(s:line, v:val, 1), "name")'))
  endfor
  let s:result[s:file] = {'filetype': &filetype, 'commentstring': &commentstring, 'groups': s:groups}
endfor
call writefile([json_encode(s:result)], $OUT)
qall!
