// ESLint's report in the form "file:line:column  message  rule", where a line of the joined page
// script is named by the source file it came from: the join marks the first line of each file
// with "//@file <path>".
import fs from 'node:fs';
import path from 'node:path';

// Where a line of `file` came from: [path, line].
function sourceLines(file, cwd) {
  const starts = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((text, i) => {
    const mark = /^\/\/@file (.+)$/.exec(text);
    if (mark) starts.push({ line: i + 2, name: mark[1] });
  });
  const own = path.relative(cwd, file);
  return (line) => {
    const start = starts.findLast((s) => s.line <= line);
    return start ? [start.name, line - start.line + 1] : [own, line];
  };
}

export default function format(results, context) {
  const out = [];
  for (const result of results) {
    if (result.messages.length === 0) continue;
    const where = sourceLines(result.filePath, context.cwd);
    for (const m of result.messages) {
      const [name, line] = where(m.line ?? 0);
      out.push(`${name}:${line}:${m.column ?? 0}  ${m.message}  ${m.ruleId ?? ''}`.trimEnd());
    }
  }
  if (out.length) out.push(`${out.length} problem${out.length === 1 ? '' : 's'}`);
  return out.join('\n');
}
