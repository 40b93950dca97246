// Saving and loading a register's data at the cap of a year of sales (100,000, about 33 MB): the
// median time of "/api/data" against a plain write + fsync + rename of the same bytes on the same
// disk, of "/api/state" against a plain read of the file sent by a bare HTTP server, and the
// server's peak memory while it saves. Run against an optimised build without sanitizers, in a
// network namespace of its own (the port is fixed):
//   PLIM_BIN_DIR=<release build> unshare -n sh -c 'ip link set lo up && node bench/store_bench.mjs'
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { canConnect, startPlim, waitFor } from '../tests/e2e/lib/harness.mjs';
import { SALES, median, yearOfSalesText } from './lib/year.mjs';


const RUNS = 15;
const TARGETS = { save: 1.5, state: 2, memory: 3 };
const BARE_PORT = 47939;

const documentText = () => Buffer.from(yearOfSalesText());

async function timed(fn) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const begun = performance.now();
    await fn();
    times.push(performance.now() - begun);
  }
  return median(times);
}

// One request on a fresh connection, resolved once the whole reply has arrived.
function fetchAll({ port, method = 'GET', target, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers, agent: false, setHost: false }, (res) => {
      let size = 0;
      res.on('data', (c) => { size += c.length; });
      res.on('end', () => (res.statusCode === 200 ? resolve(size) : reject(new Error(`${target}: status ${res.statusCode}`))));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body);
  });
}

function plainWrite(file, bytes) {
  const temporary = `${file}.tmp`;
  const fd = fs.openSync(temporary, 'w', 0o644);
  fs.writeSync(fd, bytes);
  fs.fsyncSync(fd);
  fs.closeSync(fd);
  fs.renameSync(temporary, file);
}

function statusKB(pid, field) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
  return Number(line.match(/\d+/)[0]);
}

const doc = documentText();
const MB = (n) => (n / 1e6).toFixed(1);
console.log(`document: ${SALES} sales, ${MB(doc.length)} MB`);

const plim = await startPlim({ browser: 'none' });
const bare = http.createServer((req, res) => {
  const bytes = fs.readFileSync(path.join(plim.configDir, 'data.json'));
  res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
  res.end(bytes);
});
try {
  const api = (route, body) => fetchAll({
    port: plim.port, method: body ? 'POST' : 'GET', target: route, body,
    headers: { Host: plim.addr, 'X-Token': plim.token },
  });
  await api('/api/data', doc);  // the day's copy is written once, by this first save

  // Resets the peak resident size, so that the figure is that of the saves alone.
  fs.writeFileSync(`/proc/${plim.proc.pid}/clear_refs`, '5');
  const idleKB = statusKB(plim.proc.pid, 'VmRSS');
  const saveMs = await timed(() => api('/api/data', doc));
  const peakKB = statusKB(plim.proc.pid, 'VmHWM');
  // The same body to a route that reads none of it: what receiving it costs before any handler.
  const receiveMs = await timed(() => api('/api/ping', doc));

  const plainDir = path.join(plim.dirs.root, 'plain');
  fs.mkdirSync(plainDir);
  const writeMs = await timed(async () => plainWrite(path.join(plainDir, 'data.json'), doc));

  await new Promise((resolve) => bare.listen(BARE_PORT, '127.0.0.1', resolve));
  const stateMs = await timed(() => api('/api/state'));
  const readMs = await timed(() => fetchAll({ port: BARE_PORT, target: '/', headers: { Host: `127.0.0.1:${BARE_PORT}` } }));

  const report = [
    ['save', '"/api/data"', saveMs, 'plain write + fsync + rename', writeMs],
    ['state', '"/api/state"', stateMs, 'plain read + send', readMs],
  ];
  for (const [key, name, ms, base, baseMs] of report) {
    const ratio = ms / baseMs;
    const verdict = ratio <= TARGETS[key] ? 'ok' : 'OVER TARGET';
    console.log(`${name}: median ${ms.toFixed(1)} ms; ${base}: ${baseMs.toFixed(1)} ms; ratio ${ratio.toFixed(2)} (target <= ${TARGETS[key]}) ${verdict}`);
    if (key === 'save') console.log(`  of which receiving the body ("/api/ping" with the same body): median ${receiveMs.toFixed(1)} ms`);
  }
  const memory = (peakKB * 1024) / doc.length;
  console.log(`server memory while saving: idle ${MB(idleKB * 1024)} MB, peak ${MB(peakKB * 1024)} MB = ${memory.toFixed(2)} x the document (target < ${TARGETS.memory}) ${memory < TARGETS.memory ? 'ok' : 'OVER TARGET'}`);
} finally {
  bare.close();
  await plim.stop();
  await waitFor(async () => !(await canConnect()));
  fs.rmSync(plim.dirs.root, { recursive: true, force: true });
}
