// Starts that may not end up on 127.0.0.1:47938, programs that hold that port in the program's
// place, and requests below what node:http allows (a lower-case method).
import http from 'node:http';
import net from 'node:net';
import { BROWSER, PORT, calls, makeHome, readToken, slack, spawnPlim, waitFor } from './harness.mjs';

// Whether the port takes a connection. A connect to a port that nothing listens on can still
// succeed when the system picks that same port as the local end (a TCP self-connect, about one
// attempt in 30,000 for 47938, which lies in the range of local ports); that does not count.
export function accepting(port = PORT) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => {
      const self = socket.localPort === port;
      socket.destroy();
      resolve(!self);
    });
    socket.once('error', () => resolve(false));
  });
}

// The addresses the stub browser was asked to show (its --app= switch), in the order of the calls.
export function windowAddresses(dirs) {
  return calls(dirs)
    .filter((c) => c.program === BROWSER)
    .map((c) => c.args.find((a) => a.startsWith('--app='))?.slice('--app='.length));
}

// Starts an instance and follows it to wherever it settles: the address of the window it opens
// names its port. Needs the stub browser. Resolves once the instance serves its page there.
export async function startAnywhere(options = {}, { timeout = 10000 } = {}) {
  const dirs = options.dirs ?? makeHome(options);
  const before = windowAddresses(dirs).length;
  const plim = spawnPlim(dirs, options);
  const address = await waitFor(() => (plim.proc.exitCode !== null ? 'exited' : windowAddresses(dirs)[before]), { timeout: timeout * slack });
  if (address === 'exited') throw new Error(`plim exited at once: ${plim.stderr}`);
  plim.port = Number(new URL(address).port);
  plim.window = address;
  plim.token = readToken((await plim.request({ path: '/' })).body);
  return plim;
}

// Waits for a process to end; rejects when it is still running after `timeout` ms.
export function exitWithin(plim, timeout) {
  return Promise.race([
    plim.exited,
    new Promise((_, reject) => setTimeout(() => reject(new Error(`${plim.name} still running after ${timeout * slack} ms`)), timeout * slack).unref()),
  ]);
}

// A program that is not this one (or pretends to be) on 127.0.0.1:47938. It serves `page` on
// every path and records each request it gets.
export async function fakeProgram(page, port = PORT) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body: Buffer.concat(chunks).toString('utf8') });
      res.on('error', () => {});
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(page);
    });
  });
  // A reader that stops early (the probe reads at most 8 MiB) resets the connection.
  server.on('clientError', (_, socket) => socket.destroy());
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    requests,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// A connection of its own for raw requests, kept open between them. `send` resolves with the next
// whole reply (its length given by Content-Length, or none); `closed` resolves with the time at
// which the server ended the connection.
export async function connection(port = PORT) {
  const socket = net.connect(port, '127.0.0.1');
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
  socket.on('error', () => {});
  const closed = new Promise((resolve) => socket.once('close', () => resolve(Date.now())));
  let got = Buffer.alloc(0);
  let waiting = null;
  const settle = () => {
    const end = got.indexOf('\r\n\r\n');
    if (!waiting || end < 0) return;
    const head = got.subarray(0, end).toString('utf8');
    const length = Number(head.match(/\r\ncontent-length: *(\d+)/i)?.[1] ?? 0);
    if (got.length < end + 4 + length) return;
    const body = got.subarray(end + 4, end + 4 + length).toString('utf8');
    got = got.subarray(end + 4 + length);
    const resolve = waiting;
    waiting = null;
    resolve({ status: Number(head.split(' ')[1]), head, body });
  };
  socket.on('data', (chunk) => { got = Buffer.concat([got, chunk]); settle(); });
  return {
    closed,
    write: (bytes) => socket.write(bytes),
    send: (bytes) => new Promise((resolve) => { waiting = resolve; socket.write(bytes); settle(); }),
    destroy: () => socket.destroy(),
  };
}

// Sends raw bytes and reads until the server closes the connection (the request should say
// "Connection: close"). Resolves with the status code, the header block and the body as text.
export function rawExchange(bytes, { port = PORT, timeout = 5000 } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    const timer = setTimeout(() => { socket.destroy(); reject(new Error('no reply before the time limit')); }, timeout);
    socket.on('data', (c) => chunks.push(c));
    socket.on('error', (e) => { clearTimeout(timer); reject(e); });
    socket.on('close', () => {
      clearTimeout(timer);
      const text = Buffer.concat(chunks).toString('utf8');
      const split = text.indexOf('\r\n\r\n');
      const head = split < 0 ? text : text.slice(0, split);
      resolve({ status: Number(head.split(' ')[1]), head, body: split < 0 ? '' : text.slice(split + 4) });
    });
    socket.write(bytes);
  });
}
