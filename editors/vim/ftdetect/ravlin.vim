" Sequencer microcode sources, compiled by ravlin. Set, not offered: anyone
" who installs this plugin wants *.seq read as microcode.
autocmd BufNewFile,BufRead *.seq set filetype=ravlin
