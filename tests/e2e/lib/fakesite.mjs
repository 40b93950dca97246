// A stand-in for the maker's site on 127.0.0.1:8917, the address that `plim-localsite` is built
// with. Each path answers as the test says; every request is recorded, so a test can count what
// the program asked and check its headers.
import http from 'node:http';
import { startPlim } from './harness.mjs';

export const SITE_PORT = 8917;
export const VERSION_PATH = '/apps/plim/version.json';
export const ADS_PATH = '/apps/plim/ads.json';

// Answers with the text as a body of that exact length (Content-Length), or, with `chunked`, in
// pieces without a length.
export function body(text, { status = 200, chunked = false, headers = {} } = {}) {
  return (req, res) => {
    const bytes = Buffer.from(text);
    res.writeHead(status, chunked ? headers : { 'Content-Length': bytes.length, ...headers });
    if (!chunked) return res.end(bytes);
    for (let at = 0; at < bytes.length; at += 65536) res.write(bytes.subarray(at, at + 65536));
    res.end();
  };
}

export const json = (value, options) => body(JSON.stringify(value), options);

// A chain of `count` redirects that ends at `target`. The hops carry what is left of the chain in
// their own paths, "/hop/<left>/<target>", so any chain runs through the one handler `hop`.
export function redirects(count, target) {
  return (req, res) => moved(res, count > 1 ? `/hop/${count - 1}${target}` : target);
}

function moved(res, next) {
  res.writeHead(302, { Location: next, 'Content-Type': 'text/plain' });
  res.end(`moved to ${next}`);
}

function hop(req, res) {
  const [, left, target] = /^\/hop\/(\d+)(\/.*)$/.exec(req.url);
  moved(res, Number(left) > 1 ? `/hop/${Number(left) - 1}${target}` : target);
}

// Sends the status and headers at once, then one byte every 200 ms for ever: only a limit on the
// whole exchange ends it.
export function trickle() {
  return (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.write('{"version":"9.9.9","url":"https://x.example/"}');
    const timer = setInterval(() => res.write(' '), 200);
    res.on('close', () => clearInterval(timer));
  };
}

export function delayed(ms, handler) {
  return (req, res) => setTimeout(() => handler(req, res), ms);
}

// routes: path → handler; any other path is 404.
export async function startSite(routes) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push({ method: req.method, path: req.url, headers: req.headers });
    if (req.url.startsWith('/hop/')) return hop(req, res);
    const handler = routes[req.url];
    if (handler) return handler(req, res);
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not here');
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(SITE_PORT, '127.0.0.1', resolve);
  });
  return {
    requests,
    paths: () => requests.map((r) => r.path),
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Starts `plim-localsite` (and the site, unless `routes` is null), runs fn and stops both, also
// when fn throws.
export async function withSite(routes, fn) {
  const site = routes ? await startSite(routes) : null;
  try {
    const plim = await startPlim({ bin: 'plim-localsite', browser: 'none' });
    try {
      return await fn(plim, site);
    } finally {
      await plim.stop();
    }
  } finally {
    await site?.close();
  }
}

// One "/api/news" call: the reply body as the program sent it, and its value.
export async function news(plim) {
  const res = await plim.api('/api/news');
  if (res.status !== 200) throw new Error(`/api/news answered ${res.status}: ${res.body}`);
  return { body: res.body, value: JSON.parse(res.body) };
}
