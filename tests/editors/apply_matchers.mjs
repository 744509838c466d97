// Applies a problem matcher of the extension's manifest to output files, as
// VS Code's task system applies a single-line matcher to a task's output:
// the pattern's regular expression on every line, the default match groups
// VS Code assumes, the trimming, the location and severity rules, and a
// problem only where file, location and message were found.
//   node apply_matchers.mjs <extension folder> <matcher name> <output>...
// Prints [[{file, line, columns, severity, message}, ...] per output] as
// JSON; columns is [start, end], or "line" for a whole line.
import fs from 'node:fs';
import path from 'node:path';

const [extension, name, ...outputs] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
const matcher = manifest.contributes.problemMatchers.find((m) => m.name === name);
if (!matcher || Array.isArray(matcher.pattern)) {
  throw new Error(`no single-line problem matcher "${name}"`);
}
const config = matcher.pattern;
const pattern = {
  regexp: new RegExp(config.regexp),
  file: config.file ?? 1,
  message: config.message ?? 0,
  location: config.location,
  severity: config.severity,
};
// Without a location group, VS Code takes line and column from groups 2 and 3.
if (config.location === undefined && config.kind !== 'file') {
  pattern.line = config.line ?? 2;
  pattern.column = config.column ?? 3;
}

function group(matches, index, trim) {
  if (index === undefined || index >= matches.length || matches[index] === undefined) {
    return undefined;
  }
  return trim ? matches[index].trim() : matches[index];
}

function severity(value) {
  const lower = (value ?? '').toLowerCase();
  if (lower === 'error' || value === 'E') return 'error';
  if (lower === 'warning' || lower === 'warn' || value === 'W') return 'warning';
  if (lower === 'info' || lower === 'hint' || lower === 'note' || value === 'I') return 'info';
  return matcher.severity ?? 'error';
}

function problem(line) {
  const matches = pattern.regexp.exec(line);
  if (!matches) return null;
  const file = group(matches, pattern.file, true);
  const message = group(matches, pattern.message, true);
  let start;
  let column;
  if (pattern.location !== undefined) {
    const parts = (group(matches, pattern.location, true) ?? '').split(',');
    start = parseInt(parts[0], 10);
    column = parts.length > 1 ? parseInt(parts[1], 10) : undefined;
  } else {
    start = parseInt(group(matches, pattern.line, false), 10);
    const text = group(matches, pattern.column, false);
    column = text ? parseInt(text, 10) : undefined;
  }
  if (!file || !message || Number.isNaN(start)) return null;
  return {
    file,
    line: start,
    columns: column === undefined ? 'line' : [column, column],
    severity: severity(group(matches, pattern.severity, true)),
    message,
  };
}

const result = outputs.map((output) =>
  fs.readFileSync(output, 'utf8').split(/\r?\n/).map(problem).filter((found) => found !== null));
process.stdout.write(JSON.stringify(result));
