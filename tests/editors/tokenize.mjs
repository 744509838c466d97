// Tokenises sources with the extension's grammar in the TextMate engine VS
// Code uses (vscode-textmate on the Oniguruma regular expressions of
// vscode-oniguruma), line by line as the editor does, carrying the state
// from each line to the next.
//   node tokenize.mjs <extension folder> <source>...
// Prints {"<source>": [[{"start", "end", "scopes"}, ...] per line]} as JSON.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const [extension, ...sources] = process.argv.slice(2);
// The packages are the extension's development dependencies.
const require = createRequire(path.join(path.resolve(extension), 'package.json'));
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
const contributed = manifest.contributes.grammars[0];

await oniguruma.loadWASM(fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer);
const registry = new textmate.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (text) => new oniguruma.OnigString(text),
  }),
  loadGrammar: async (scopeName) => {
    if (scopeName !== contributed.scopeName) {
      return null;
    }
    const file = path.join(extension, contributed.path);
    return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
  },
});
const grammar = await registry.loadGrammar(contributed.scopeName);

const result = {};
for (const source of sources) {
  let state = textmate.INITIAL;
  result[source] = fs.readFileSync(source, 'utf8').split(/\r?\n/).map((line) => {
    const tokenized = grammar.tokenizeLine(line, state);
    state = tokenized.ruleStack;
    return tokenized.tokens.map((token) => ({
      start: token.startIndex,
      end: Math.min(token.endIndex, line.length),
      scopes: token.scopes,
    }));
  });
}
process.stdout.write(JSON.stringify(result));
