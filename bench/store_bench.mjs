// Saving and loading a register's data at the cap of a year of sales (100,000 sales), with the
// sample stall's 12 products and with the cap of 400 products and stock counted, side by side
// with a reference server that does only the unavoidable work (bench/store_reference.cpp): for
// "/api/state" it reads the file and sends it, for "/api/data" it receives the body and writes it
// with the same sync, rename and folder sync. Both are timed in turns with the same client, one
// fresh connection per request. Also: "sale to disk" (the save as the page sees it: from the first
// byte sent until the reply, which the server sends only once "data.json" is synced) against the
// disk's own part plus the receive, and the server's peak memory while it saves. Run against an
// optimised build without sanitizers, in a network namespace of its own (the port is fixed):
//   PLIM_BIN_DIR=build/release unshare -n sh -c 'ip link set lo up && node bench/store_bench.mjs'
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { binDir, canConnect, startPlim, waitFor } from '../tests/e2e/lib/harness.mjs';
import { SALES, median, yearOfSalesText } from './lib/year.mjs';

const RUNS = 21;
const TARGETS = { save: 1.3, state: 1.5, memory: 2 };
const REFERENCE_PORT = 47939;

// One request on a fresh connection, resolved once the whole reply has arrived.
function fetchAll({ port, method = 'GET', target, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers, agent: false, setHost: false }, (res) => {
      let size = 0;
      res.on('data', (c) => { size += c.length; });
      res.on('end', () => (res.statusCode === 200 ? resolve({ size, headers: res.headers }) : reject(new Error(`${target}: status ${res.statusCode}`))));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body);
  });
}

async function elapsed(fn) {
  const begun = performance.now();
  const result = await fn();
  return { ms: performance.now() - begun, result };
}

// The median time of each function, run in turns so that both sides see the same machine.
async function sideBySide(fns) {
  const times = fns.map(() => []);
  for (let i = 0; i < RUNS; i++) {
    for (const [k, fn] of fns.entries()) times[k].push((await elapsed(fn)).ms);
  }
  return times.map(median);
}

function statusKB(pid, field) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
  return Number(line.match(/\d+/)[0]);
}

const MB = (n) => (n / 1e6).toFixed(1);
const plim = await startPlim({ browser: 'none' });
const referenceDir = path.join(plim.dirs.root, 'reference');
fs.mkdirSync(referenceDir);
const reference = spawn(path.join(binDir, 'bench', 'store_reference'),
  [String(REFERENCE_PORT), path.join(plim.configDir, 'data.json'), path.join(referenceDir, 'data.json')],
  { stdio: ['ignore', 'pipe', 'inherit'] });
await new Promise((resolve) => reference.stdout.once('data', resolve));
try {
  const api = (route, body) => fetchAll({
    port: plim.port, method: body ? 'POST' : 'GET', target: route, body,
    headers: { Host: plim.addr, 'X-Token': plim.token },
  });
  const ref = (body) => fetchAll({ port: REFERENCE_PORT, method: body ? 'POST' : 'GET', target: '/', body });
  // The sample stall's 12 products, then the cap of 400 products with stock counted.
  for (const cap of [false, true]) {
    const text = yearOfSalesText({ cap });
    const doc = Buffer.from(text);
    const parsed = JSON.parse(text);
    const [stringifyMs] = await sideBySide([() => JSON.stringify(parsed)]);
    console.log(`document: ${parsed.products.length} products, stock ${parsed.settings.stock ? 'on' : 'off'}, ${SALES} sales, ${MB(doc.length)} MB`);
    await api('/api/data', doc);  // the day's copy is written once, by the first save
    await ref(doc);

    // Resets the peak resident size, so that the figure is that of the saves alone.
    fs.writeFileSync(`/proc/${plim.proc.pid}/clear_refs`, '5');
    const idleKB = statusKB(plim.proc.pid, 'VmRSS');
    const diskMs = [];
    const [saveMs, refSaveMs] = await sideBySide([
      () => api('/api/data', doc),
      async () => diskMs.push(Number((await ref(doc)).headers['x-disk-micros']) / 1000),
    ]);
    const peakKB = statusKB(plim.proc.pid, 'VmHWM');
    // The same body to a route that reads none of it: what receiving it costs before any handler.
    const [receiveMs] = await sideBySide([() => api('/api/ping', doc)]);

    const [stateMs, refStateMs] = await sideBySide([() => api('/api/state'), () => ref()]);

    const report = [
      ['save', '"/api/data"', saveMs, 'receive + write with sync, rename, folder sync', refSaveMs],
      ['state', '"/api/state"', stateMs, 'read + send', refStateMs],
    ];
    for (const [key, name, ms, base, baseMs] of report) {
      const ratio = ms / baseMs;
      const verdict = ratio <= TARGETS[key] ? 'ok' : 'OVER TARGET';
      console.log(`${name}: median ${ms.toFixed(1)} ms; reference (${base}): ${baseMs.toFixed(1)} ms; ratio ${ratio.toFixed(2)} (target <= ${TARGETS[key]}) ${verdict}`);
    }
    const disk = median(diskMs);
    const bound = disk + receiveMs;
    console.log(`sale to disk: median ${saveMs.toFixed(1)} ms; the disk's part ${disk.toFixed(1)} ms + receiving the body ("/api/ping" with it) ${receiveMs.toFixed(1)} ms = ${bound.toFixed(1)} ms ${saveMs <= bound ? 'ok' : 'OVER TARGET'}`);
    console.log(`  before the first byte, the page's JSON.stringify of the document: ${stringifyMs.toFixed(1)} ms (in Node)`);
    const memory = (peakKB * 1024) / doc.length;
    console.log(`server memory while saving: idle ${MB(idleKB * 1024)} MB, peak ${MB(peakKB * 1024)} MB = ${memory.toFixed(2)} x the document (target < ${TARGETS.memory}) ${memory < TARGETS.memory ? 'ok' : 'OVER TARGET'}`);
  }
} finally {
  reference.kill();
  await plim.stop();
  await waitFor(async () => !(await canConnect()));
  fs.rmSync(plim.dirs.root, { recursive: true, force: true });
}
