// The server's peak memory for the worst bodies of each route: how far the peak resident size
// (VmHWM) rises over that of the idle server while one body of about 40 MiB is handled, as a
// multiple of the body's size. The target is at most 8 times the body. Each case gets a fresh
// server, since the peak only ever grows. Run against an optimised build without sanitizers, in a
// network namespace of its own (the port is fixed):
//   PLIM_BIN_DIR=<release build> unshare -n sh -c 'ip link set lo up && node bench/body_memory_bench.mjs'
import fs from 'node:fs';
import { startPlim } from '../tests/e2e/lib/harness.mjs';

const MiB = 1 << 20;
const SIZE = 40 * MiB;
const TARGET = 8;

const status = (plim, field) => Number(fs.readFileSync(`/proc/${plim.proc.pid}/status`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+)`))[1]) * 1024;
// `count` copies of `item` joined by `separator`, to fill about `bytes`.
const repeated = (item, separator, bytes) => Array(Math.floor(bytes / (item.length + separator.length))).fill(item).join(separator);
const nested = (levels) => '['.repeat(levels) + ']'.repeat(levels);
const document = (bytes) => `{"sales":[${repeated('[]', ',', bytes - 12)}]}`;

const cases = [
  ['/api/data', 'a document of tiny arrays', () => document(SIZE)],
  ['/api/draft', 'the same as a draft', () => document(SIZE)],
  ['/api/backupfile', 'the same as a backup', () => `{"name":"b","data":${document(SIZE - 30)}}`],
  ['/api/print', 'the same as report data', () => `{"data":${document(SIZE - 30)}}`],
  ['/api/csv', 'one long text', () => `{"name":"c","text":"${'a;b\\n'.repeat((SIZE - 30) / 5)}"}`],
  ['/api/adseen', 'an unread member nested 20,000,000 deep', () => `{"x":${nested(SIZE / 2 - 20)},"id":"a"}`],
  ['/api/link', 'an unread member of tiny objects', () => `{"x":[${repeated('{}', ',', SIZE - 40)}],"url":"https://x"}`],
  ['/api/backupread', 'an unread member of 4 million tiny members', () => `{"x":{${repeated('"a":0', ',', SIZE - 40)}},"day":"x"}`],
  ['/api/docx', '4 million tiny paragraphs', () => `{"doc":{"blocks":[${repeated('{"t":"p"}', ',', SIZE - 30)}]}}`],
  ['/api/docx', 'one paragraph of 13 million empty runs', () => `{"doc":{"blocks":[{"t":"p","runs":[${repeated('{}', ',', SIZE - 50)}]}]}}`],
  ['/api/docx', 'one table of 13 million empty cells', () => `{"doc":{"blocks":[{"t":"table","rows":[[${repeated('{}', ',', SIZE - 60)}]]}]}}`],
  ['/api/docx', 'one table of 13 million empty rows', () => `{"doc":{"blocks":[{"t":"table","rows":[${repeated('[{}]', ',', SIZE - 60)}]}]}}`],
  ['/api/docx', 'one cell of 13 million empty paragraphs', () => `{"doc":{"blocks":[{"t":"table","rows":[[{"paras":[${repeated('[]', ',', SIZE - 70)}]}]]}]}}`],
  ['/api/docx', 'a table of 20 million column widths', () => `{"doc":{"blocks":[{"t":"table","rows":[[{}]],"widths":[${repeated('0', ',', SIZE - 70)}]}]}}`],
  ['/alive', 'a body that no route reads', () => ' '.repeat(SIZE)],
];

console.log('route             body                                          reply   peak rise  × body');
for (const [route, what, make] of cases) {
  const body = Buffer.from(make());
  const plim = await startPlim({ browser: 'stub' });
  try {
    const before = status(plim, 'VmHWM');
    const res = await plim.request({ method: 'POST', path: route, token: plim.token, body });
    const rise = status(plim, 'VmHWM') - before;
    const times = rise / body.length;
    console.log(`${route.padEnd(17)} ${what.padEnd(45)} ${String(res.status).padEnd(7)} ${(rise / MiB).toFixed(0).padStart(6)} MiB  ${times.toFixed(1).padStart(5)}${times > TARGET ? '  over the target' : ''}`);
  } finally {
    await plim.stop();
  }
}
