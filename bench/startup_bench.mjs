// The cost of the server itself: time from process start to the port accepting connections, the
// resident memory of the idle server once its page has been fetched, and the latency of
// "/api/ping" on a kept-alive connection. Run against an optimised build without sanitizers, in a
// network namespace of its own (the port is fixed):
//   PLIM_BIN_DIR=<release build> unshare -n sh -c 'ip link set lo up && node bench/startup_bench.mjs'
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { binDir, makeHome, request, sleep, spawnPlim, waitFor } from '../tests/e2e/lib/harness.mjs';
import { accepting } from '../tests/e2e/lib/instances.mjs';

const STARTS = 21;
const PINGS = 10000;
const TARGETS = { startMs: 50, rssMB: 5, pingUs: 100 };

// Microseconds of each of PINGS calls of `once`, after 200 calls to warm up.
async function timeCalls(once) {
  for (let i = 0; i < 200; i++) await once();
  const times = [];
  for (let i = 0; i < PINGS; i++) {
    const begun = process.hrtime.bigint();
    await once();
    times.push(Number(process.hrtime.bigint() - begun) / 1000);
  }
  return times;
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function stop(plim) {
  await plim.stop();
  await waitFor(async () => !(await accepting()), { every: 1 });
}

// Each start runs alone, from spawn until the first connection that the listener accepts.
async function startTimes() {
  const times = [];
  for (let i = 0; i < STARTS; i++) {
    const dirs = makeHome();
    const begun = performance.now();
    const plim = spawnPlim(dirs);
    await waitFor(() => accepting(), { timeout: 10000, every: 0 });
    times.push(performance.now() - begun);
    await stop(plim);
    fs.rmSync(dirs.root, { recursive: true, force: true });
  }
  return times;
}

function statusKB(pid, field) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
  return Number(line.match(/\d+/)[0]);
}
const residentKB = (pid) => statusKB(pid, 'VmRSS');

async function pingTimes(target) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const once = () => new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: target.port, path: '/api/ping', agent, setHost: false,
      headers: { Host: target.addr, 'X-Token': target.token } }, (res) => {
      res.resume();
      res.on('end', () => (res.statusCode === 200 ? resolve() : reject(new Error(`status ${res.statusCode}`))));
    });
    req.on('error', reject);
    req.end();
  });
  const times = await timeCalls(once);
  agent.destroy();
  return times;
}

// The same calls written and read on a bare socket: what is left once node:http's own work on the
// client side is taken away.
async function rawPingTimes(target) {
  const socket = net.connect(target.port, '127.0.0.1');
  socket.setNoDelay(true);
  await new Promise((resolve) => socket.once('connect', resolve));
  const ask = Buffer.from(`GET /api/ping HTTP/1.1\r\nHost: ${target.addr}\r\nX-Token: ${target.token}\r\n\r\n`);
  let got = Buffer.alloc(0);
  let done = null;
  socket.on('data', (chunk) => {
    got = Buffer.concat([got, chunk]);
    const end = got.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(got.subarray(0, end).toString().match(/content-length: (\d+)/i)[1]);
    if (got.length < end + 4 + length) return;
    got = got.subarray(end + 4 + length);
    done();
  });
  const once = () => new Promise((resolve) => { done = resolve; socket.write(ask); });
  const times = await timeCalls(once);
  socket.destroy();
  return times;
}

// The floor that the client and the loopback set: a process that answers every read with the same
// bytes of a fixed reply, measured with the same two clients.
const RESPONDER = `
const reply = Buffer.from('HTTP/1.1 200 OK\\r\\nContent-Length: 12\\r\\n\\r\\n{"ok":true}\\n');
const server = require('node:net').createServer((s) => { s.setNoDelay(true); s.on('data', () => s.write(reply)); });
server.listen(0, '127.0.0.1', () => console.log(server.address().port));`;

async function floorTimes() {
  const responder = spawn(process.execPath, ['-e', RESPONDER], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = Number(await new Promise((resolve) => responder.stdout.once('data', resolve)));
  const target = { port, addr: `127.0.0.1:${port}`, token: '' };
  const times = { agent: await pingTimes(target), raw: await rawPingTimes(target) };
  responder.kill();
  return times;
}

function report(name, value, unit, target) {
  const verdict = value < target ? 'within target' : 'OVER TARGET';
  console.log(`${name.padEnd(34)} ${value.toFixed(unit === 'MB' ? 2 : 1).padStart(8)} ${unit.padEnd(3)} (target < ${target} ${unit}: ${verdict})`);
}

console.log(`executable: ${binDir}/plim`);
const starts = await startTimes();
report('start to accepting (median)', median(starts), 'ms', TARGETS.startMs);
console.log(`  ${STARTS} starts, min ${Math.min(...starts).toFixed(1)} ms, max ${Math.max(...starts).toFixed(1)} ms`);

const dirs = makeHome();
const plim = spawnPlim(dirs);
await waitFor(() => accepting(), { timeout: 10000, every: 1 });
const page = await request({ path: '/' });
plim.token = page.body.match(/var TOKEN = "([0-9a-f]+)"/)[1];
// Let the window task start the (stub) browser and settle before memory is read.
await sleep(1000);
report('resident memory, idle, page served', residentKB(plim.proc.pid) / 1024, 'MB', TARGETS.rssMB);
console.log(`  of which anonymous ${(statusKB(plim.proc.pid, 'RssAnon') / 1024).toFixed(2)} MB, file-backed (executable and shared libraries) ${(statusKB(plim.proc.pid, 'RssFile') / 1024).toFixed(2)} MB`);

const pings = await pingTimes(plim);
report(`/api/ping keep-alive (median of ${PINGS})`, median(pings), 'µs', TARGETS.pingUs);
const sorted = [...pings].sort((a, b) => a - b);
console.log(`  p90 ${sorted[Math.floor(PINGS * 0.9)].toFixed(1)} µs, p99 ${sorted[Math.floor(PINGS * 0.99)].toFixed(1)} µs`);
const raw = await rawPingTimes(plim);
console.log(`  the same on a bare socket (no node:http client): median ${median(raw).toFixed(1)} µs`);
console.log(`resident memory after the pings: ${(residentKB(plim.proc.pid) / 1024).toFixed(2)} MB`);
await stop(plim);
fs.rmSync(dirs.root, { recursive: true, force: true });

const floor = await floorTimes();
console.log(`floor, a process that only writes a fixed reply: http.Agent median ${median(floor.agent).toFixed(1)} µs, bare socket ${median(floor.raw).toFixed(1)} µs`);
