// Nothing outside the program's own windows can drive it: a page of another origin in a real
// browser, a DNS-rebinding Host, a day that climbs out of the backups folder, a link that is not
// https. The token stays in memory, and tokens and job ids come from the random source.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { PORT, canConnect, makeHome, readToken, sleep, startPlim, waitFor } from './lib/harness.mjs';
import { faultEnv } from './lib/faults.mjs';
import { NOT_FOUND, withPlim } from './lib/store.mjs';

const BAD_LINK = 'קישור לא תקין';
const ROUTES = ['/', '/kit', '/customer', '/api/customer', '/api/ping', '/api/state', '/api/accept', '/api/draft', '/api/data', '/api/backupfile',
  '/api/csv', '/api/backups', '/api/backupread', '/api/print', '/api/pdf', '/api/docx', '/api/folder', '/api/link',
  '/api/news', '/api/adseen', '/api/quit', '/gosite', '/alive'];
const API = ROUTES.filter((r) => r.startsWith('/api/'));
const EVIL_PORT = 8700;

// What the other origin's page tries, each attempt answered "blocked" or with what it got.
const ATTACKS = `
const target = 'http://127.0.0.1:${PORT}';
const api = ${JSON.stringify(API)};
async function attempt(name, fn) {
  try { results[name] = 'got: ' + String(await fn()).slice(0, 200); } catch (e) { results[name] = 'blocked'; }
}
window.results = {};
window.attacks = (async () => {
  await attempt('read the page', () => fetch(target + '/').then((r) => r.text()));
  await attempt('read the page without cors', () => fetch(target + '/', { mode: 'no-cors' }).then((r) => r.text().then((t) => t || 'blocked-opaque')).then((t) => { if (t === 'blocked-opaque') throw 0; return t; }));
  for (const route of api) {
    await attempt('guessed token ' + route, () => fetch(target + route, { method: 'POST', headers: { 'X-Token': '0'.repeat(48) }, body: '{}' }).then((r) => r.status + ' ' + r.statusText));
    await attempt('simple post ' + route, () => fetch(target + route, { method: 'POST', body: '{"url":"https://evil.example/","data":{"x":1}}' }).then((r) => r.status));
    await attempt('simple get ' + route, () => fetch(target + route).then((r) => r.status));
  }
  // Requests the page cannot read but the program might act on.
  await fetch(target + '/gosite', { mode: 'no-cors' }).catch(() => {});
  await fetch(target + '/api/link', { mode: 'no-cors', method: 'POST', body: '{"url":"https://evil.example/"}' }).catch(() => {});
  await new Promise((resolve) => { const img = new Image(); img.onload = img.onerror = resolve; img.src = target + '/gosite'; });
  const frame = document.createElement('iframe');
  frame.name = 'sink';
  document.body.append(frame);
  const form = document.createElement('form');
  form.method = 'POST';
  form.action = target + '/api/link';
  form.target = 'sink';
  form.enctype = 'text/plain';
  const field = document.createElement('input');
  field.name = '{"url":"https://evil.example/","x":"';
  field.value = '"}';
  form.append(field);
  document.body.append(form);
  form.submit();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const page = document.createElement('iframe');
  page.src = target + '/';
  document.body.append(page);
  await new Promise((resolve) => { page.onload = resolve; setTimeout(resolve, 1000); });
  await attempt('read the framed page', () => page.contentDocument.documentElement.outerHTML);
  const opened = window.open(target + '/');
  await new Promise((resolve) => setTimeout(resolve, 500));
  await attempt('read an opened window', () => opened.document.documentElement.outerHTML);
  opened?.close();
})();
`;

let plim;
let evil;
let browser;

before(async () => {
  plim = await startPlim({});
  evil = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(`<!doctype html><body><script>${ATTACKS}</script></body>`);
  });
  await new Promise((resolve) => evil.listen(EVIL_PORT, '127.0.0.1', resolve));
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
});

after(async () => {
  await browser?.close();
  evil?.close();
  await plim?.stop();
});

test('a page of another origin reads no token, gets no API reply and opens nothing', async () => {
  const openedBefore = plim.calls().length;
  const context = await browser.newContext();
  const page = await context.newPage();
  const preflights = [];
  page.on('requestfailed', (r) => preflights.push(r.url()));
  await page.goto(`http://127.0.0.1:${EVIL_PORT}/`);
  await page.evaluate(() => window.attacks);
  const results = await page.evaluate(() => window.results);
  await context.close();

  const got = Object.entries(results).filter(([, r]) => r !== 'blocked');
  assert.deepEqual(got, [], 'every attempt is blocked');
  assert.ok(Object.keys(results).length >= 3 * API.length + 4);
  await sleep(300);
  assert.deepEqual(plim.calls().slice(openedBefore), [], 'nothing was opened');
  assert.equal(fs.existsSync(path.join(plim.configDir, 'data.json')), false);
  assert.equal(fs.existsSync(path.join(plim.configDir, 'prefs.json')), false);
  assert.equal((await plim.api('/api/ping')).status, 200, 'still serving, /api/quit never ran');
});

test('a preflight is refused without any permission to go on', async () => {
  for (const route of API) {
    const res = await plim.request({
      method: 'OPTIONS', path: route,
      headers: { Origin: `http://127.0.0.1:${EVIL_PORT}`, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'x-token' },
    });
    assert.equal(res.status, 403, route);
    assert.equal(res.body, 'forbidden\n', route);
    assert.deepEqual(Object.keys(res.headers).filter((h) => h.startsWith('access-control-')), [], route);
  }
});

test('a DNS-rebinding Host is refused on every route, with or without the token', async () => {
  for (const route of ROUTES) {
    for (const method of ['GET', 'POST', 'OPTIONS']) {
      for (const token of [undefined, plim.token]) {
        const res = await plim.request({ method, path: route, host: `evil.example:${PORT}`, token, body: method === 'POST' ? '{"url":"https://x.example/"}' : undefined });
        assert.equal(res.status, 403, `${method} ${route}`);
        assert.equal(res.body, 'forbidden\n', `${method} ${route}`);
      }
    }
  }
  assert.equal(fs.existsSync(path.join(plim.configDir, 'data.json')), false);
});

test('"/gosite" opens the site for the program\'s own window, not for another site', async () => {
  const site = () => plim.calls('xdg-open').length;
  const before = site();
  for (const headers of [{ 'Sec-Fetch-Site': 'same-site' }, { 'Sec-Fetch-Site': 'cross-site' }, { Origin: 'http://127.0.0.1:8700' }]) {
    assert.equal((await plim.request({ path: '/gosite', headers })).status, 403, JSON.stringify(headers));
  }
  await sleep(200);
  assert.equal(site(), before);
  assert.equal((await plim.request({ path: '/gosite', headers: { 'Sec-Fetch-Site': 'same-origin' } })).status, 204);
  await waitFor(() => site() === before + 1);
});

test('"/api/backupread" never leaves the backups folder', async () => {
  // Well-formed JSON waits outside the folder, one step and two steps up.
  await plim.api('/api/data', '{"outside":1}');
  fs.writeFileSync(path.join(plim.configDir, 'data-2025-01-01.json'), '{"outside":2}');
  const days = ['../data', '..', '../../DralenPlim/data', '/etc/passwd', '2025-01-01/../../data', '..\\data',
    '2025-01-0\u0000', '２０２５-01-01', '2025-01-01 ', ' 2025-01-01', '2025-01-01\n', '2025-1-01', '../2025-01-01',
    '2025-01-01.json', '%2e%2e/data', ''];
  for (const day of days) {
    const res = await plim.api('/api/backupread', { day });
    assert.equal(res.status, 400, JSON.stringify(day));
    assert.deepEqual(res.json, { error: NOT_FOUND }, JSON.stringify(day));
  }
  for (const body of ['{"day":["../data"]}', '{"day":{"a":1}}', '{"DAY":"../data"}', '"../data"']) {
    assert.deepEqual((await plim.api('/api/backupread', body)).json, { error: NOT_FOUND }, body);
  }
});

test('"/api/link" hands over only https addresses', async () => {
  const before = plim.calls('xdg-open').length;
  const refused = ['http://evil.example/', 'HTTPS://x.example/', 'https:/x', 'https:', ' https://x.example/', 'javascript:alert(1)',
    'file:///etc/passwd', 'data:text/html,x', '-https://x', '\nhttps://x.example/', 'ftp://x', 'https//x', 'xhttps://x'];
  for (const url of refused) {
    const res = await plim.api('/api/link', { url });
    assert.deepEqual(res.json, { error: BAD_LINK }, JSON.stringify(url));
  }
  await sleep(200);
  assert.equal(plim.calls('xdg-open').length, before);
  assert.equal((await plim.api('/api/link', { url: 'https://x.example/a b' })).status, 200);
  const opened = await waitFor(() => plim.calls('xdg-open').length > before && plim.calls('xdg-open').slice(before));
  assert.deepEqual(opened.map((c) => c.args), [['https://x.example/a b']]);
});

// The tests below start instances of their own on the one port.
async function stopShared() {
  await plim?.stop();
  plim = null;
  await waitFor(async () => !(await canConnect()), { timeout: 10000 });
}

// Every file under a folder, recursively.
function filesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((e) => e.isFile())
    .map((e) => path.join(e.parentPath ?? e.path, e.name));
}

test('the token is in no file the program writes, nothing it prints, no address it opens', async () => {
  await stopShared();
  const dirs = makeHome();
  await withPlim({ dirs }, async (own) => {
    const report = { data: { products: [], sales: [], settings: {} }, from: '2024-03-05', to: '2024-03-05', list: true };
    const calls = [
      ['/api/data', { a: 1 }], ['/api/draft', { b: 2 }], ['/api/accept', {}], ['/api/adseen', { id: 'x' }],
      ['/api/backupfile', { name: 'b', data: { a: 1 } }], ['/api/csv', { name: 'c', text: 'x' }],
      ['/api/docx', { name: 'd', doc: { title: 't' } }], ['/api/print', { data: report, parts: [] }],
      ['/api/pdf', { name: 'p', data: report, parts: [] }], ['/api/folder', {}], ['/api/link', { url: 'https://x.example/' }],
      ['/api/state'], ['/api/backups'], ['/api/news'],
    ];
    for (const [route, body] of calls) assert.equal((await own.api(route, body)).status, 200, route);
    await own.request({ path: '/gosite' });
    await waitFor(() => own.calls().some((c) => c.args.some((a) => a.includes('/kit?auto=1'))));
    await sleep(300);

    const token = own.token;
    assert.match(token, /^[0-9a-f]{48}$/);
    for (const file of filesUnder(dirs.root)) {
      assert.equal(fs.readFileSync(file).includes(token), false, `the token is in ${file}`);
    }
    assert.ok(own.calls().length >= 4);
    for (const call of own.calls()) assert.equal(JSON.stringify(call).includes(token), false, JSON.stringify(call));
    assert.equal(own.stderr.includes(token), false);
    assert.equal(own.stdout.includes(token), false);
  });
});

test('the token and the job ids come from the system\'s random source', async () => {
  await stopShared();
  const dirs = makeHome();
  const log = path.join(dirs.root, 'random.log');
  await withPlim({ dirs, env: faultEnv({ RANDOM_LOG: log }) }, async (own) => {
    assert.equal((await own.api('/api/print', { data: {}, parts: [] })).status, 200);
    const window = await waitFor(() => own.calls().map((c) => c.args.join(' ').match(/job=([0-9a-f]+)/)).find(Boolean));
    // The shim hands out the bytes 0, 1, 2, ... in turn: each value is the hex of one call's run.
    const draws = fs.readFileSync(log, 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
    const hexOf = ([offset, count]) => Array.from({ length: count }, (_, i) => ((offset + i) & 255).toString(16).padStart(2, '0')).join('');
    assert.ok(draws.some((d) => d[1] === 24 && hexOf(d) === own.token), `token ${own.token} from ${JSON.stringify(draws)}`);
    assert.ok(draws.some((d) => d[1] === 10 && hexOf(d) === window[1]), `job ${window[1]} from ${JSON.stringify(draws)}`);
    assert.equal(readToken((await own.request({ path: '/' })).body), own.token);
  });
});
