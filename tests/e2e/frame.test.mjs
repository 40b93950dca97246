// The server frame over real HTTP: the route table, the Host guard, the API envelope (token,
// methods, body cap, reply form), the page routes, the openers and the window the program starts.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BROWSER, OPENERS_SKIP, nativePath, onWine, siteURL, startPlim, waitFor } from './lib/harness.mjs';
import { accepting, exitWithin, rawExchange } from './lib/instances.mjs';

const BAD_BODY = 'המידע שנשלח לא תקין';
const BAD_LINK = 'קישור לא תקין';
const CAP = 41943040;
const SITE = siteURL();
const web = (name) => fs.readFileSync(new URL(`../../web/${name}`, import.meta.url));

function assertPlain(res, status, text, what = '') {
  assert.equal(res.status, status, `status ${what}`);
  assert.equal(res.headers['content-type'], 'text/plain; charset=utf-8', what);
  assert.equal(res.headers['x-content-type-options'], 'nosniff', what);
  assert.equal(res.headers['cache-control'], undefined, what);
  if (text !== undefined) assert.equal(res.body, `${text}\n`, what);
}

// Every API reply, success or error: the JSON headers and one compact value with one line feed.
function assertJson(res, what = '') {
  assert.equal(res.headers['content-type'], 'application/json; charset=utf-8', what);
  assert.equal(res.headers['cache-control'], 'no-store', what);
  assert.ok(res.body.endsWith('\n') && !res.body.slice(0, -1).includes('\n'), `one line feed at the end ${what}: ${res.body}`);
  const value = JSON.parse(res.body);
  assert.equal(res.body, `${JSON.stringify(value)}\n`, `compact ${what}`);
  return value;
}

// The addresses that xdg-open was given. Under wine the shell's handler hands an address on in its
// own canonical form ('https://x' becomes 'https://x/'): there only their number is compared.
function assertOpened(calls, addresses, what) {
  if (onWine) assert.equal(calls.length, addresses.length, what);
  else assert.deepEqual(calls.map((c) => c.args).sort(), addresses.map((a) => [a]).sort(), what);
}

const ROUTES = [
  ['/', 'page'], ['/kit', 'page'],
  ['/api/ping', 'api'], ['/api/state', 'api'], ['/api/accept', 'api'], ['/api/draft', 'api'],
  ['/api/data', 'api'], ['/api/backupfile', 'api'], ['/api/csv', 'api'], ['/api/backups', 'api'],
  ['/api/backupread', 'api'], ['/api/print', 'api'], ['/api/pdf', 'api'], ['/api/docx', 'api'],
  ['/api/folder', 'api'], ['/api/link', 'api'], ['/api/news', 'api'], ['/api/adseen', 'api'],
  ['/api/quit', 'api'], ['/gosite', 'plain'], ['/alive', 'plain'],
];

// Routes of later work answer in their own words; only the frame's part is checked here.
test('every one of the 21 routes is reachable, the 17 API routes only with the token', async () => {
  assert.equal(ROUTES.length, 21);
  const plim = await startPlim({ browser: 'none' });
  try {
    for (const [route, kind] of ROUTES) {
      if (kind !== 'api') continue;
      for (const method of ['GET', 'POST']) {
        assertPlain(await plim.request({ method, path: route, body: method === 'POST' ? '{}' : undefined }), 403, 'forbidden', `${method} ${route} without token`);
      }
    }
    for (const [route, kind] of ROUTES) {
      if (route === '/api/quit') continue;
      if (kind === 'api') {
        const res = await plim.api(route, {});
        assert.ok(res.status === 200 || res.status === 400, `${route}: ${res.status} ${res.body}`);
        const value = assertJson(res, route);
        if (res.status === 400) assert.equal(typeof value.error, 'string', route);
      } else {
        const res = await plim.request({ path: route });
        assert.ok(![403, 405].includes(res.status) && res.body !== '404 page not found\n', `${route}: ${res.status} ${res.body}`);
      }
    }
    const quit = await plim.api('/api/quit', {});
    assert.equal(quit.status, 200);
    assert.deepEqual(assertJson(quit), { ok: true });
    assert.equal(await exitWithin(plim, 5000), 0);
  } finally {
    await plim.stop();
  }
});

describe('one running instance', () => {
  let plim;
  before(async () => { plim = await startPlim(); });
  after(async () => { await plim?.stop(); });

  test('the window is the browser with exactly its seven switches, at 127.0.0.1:47938', async () => {
    const [call] = await waitFor(() => (plim.calls(BROWSER).length ? plim.calls(BROWSER) : null));
    const expected = [
      '--app=http://127.0.0.1:47938/',
      `--user-data-dir=${nativePath(path.join(plim.dirs.cache, 'DralenPlim', 'window'))}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-features=Translate',
      '--autoplay-policy=no-user-gesture-required',
      '--window-size=1400,900',
    ];
    if (process.getuid() === 0 && !onWine) expected.push('--no-sandbox');
    assert.deepEqual(call.args, expected);
    // Started while the server listens: it must not hold the port once the server has gone. (A
    // program under wine cannot count the handles it was given.)
    if (!onWine) assert.equal(call.sockets, 0, 'the window inherited none of the server\'s sockets');
    assert.equal(plim.calls(BROWSER).length, 1);
    assert.deepEqual(plim.calls('xdg-open'), []);
  });

  test('the Host guard refuses every other form of the address', async () => {
    const hosts = ['localhost:47938', '', null, '127.0.0.1:47939', '127.0.0.1', '[::1]:47938', '127.0.0.1:047938', 'LOCALHOST:47938'];
    for (const host of hosts) {
      for (const route of ['/', '/alive', '/api/ping', '/nowhere']) {
        assertPlain(await plim.request({ path: route, host, token: plim.token }), 403, 'forbidden', `${route} with Host ${JSON.stringify(host)}`);
      }
    }
    assert.equal((await plim.api('/api/ping')).status, 200);
  });

  test('the token: the exact lower-case text in X-Token, and the first of several counts', async () => {
    const t = plim.token;
    const flipped = t.slice(0, -1) + (t.endsWith('0') ? '1' : '0');
    const rows = [
      ['missing', {}, 403],
      ['empty', { 'X-Token': '' }, 403],
      ['upper case', { 'X-Token': t.toUpperCase() }, 403],
      ['one digit wrong', { 'X-Token': flipped }, 403],
      ['one digit short', { 'X-Token': t.slice(0, -1) }, 403],
      ['one digit more', { 'X-Token': `${t}0` }, 403],
      ['right, then wrong', { 'X-Token': [t, flipped] }, 200],
      ['wrong, then right', { 'X-Token': [flipped, t] }, 403],
      ['header name in lower case', { 'x-token': t }, 200],
    ];
    assert.match(t, /^[0-9a-f]{48}$/);
    for (const [name, headers, status] of rows) {
      const res = await plim.request({ path: '/api/ping', headers });
      if (status === 403) assertPlain(res, 403, 'forbidden', name);
      else assert.equal(res.status, status, name);
    }
  });

  test('methods: only GET and POST reach an API handler; the token is checked first', async () => {
    for (const method of ['GET', 'POST']) {
      const res = await plim.api('/api/ping', undefined, { method });
      assert.equal(res.status, 200, method);
      assert.equal(res.body, '{"ok":true}\n');
    }
    for (const method of ['PUT', 'DELETE', 'OPTIONS', 'PATCH']) {
      assertPlain(await plim.api('/api/ping', undefined, { method }), 405, 'method', method);
      assertPlain(await plim.request({ method, path: '/api/ping' }), 403, 'forbidden', `${method} without token`);
    }
    const head = await plim.api('/api/ping', undefined, { method: 'HEAD' });
    assertPlain(head, 405, undefined, 'HEAD');
    assert.equal(head.raw.length, 0);
    // node:http writes every method in upper case, so these go out as raw bytes.
    for (const method of ['get', 'Post']) {
      const res = await rawExchange(`${method} /api/ping HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\nConnection: close\r\n\r\n`);
      assert.equal(res.status, 405, method);
      assert.equal(res.body, 'method\n', method);
    }
  });

  test('JSON replies: headers and the compact form of a result and of an error', async () => {
    const ok = await plim.api('/api/ping');
    assert.equal(ok.status, 200);
    assertJson(ok);
    assert.equal(ok.body, '{"ok":true}\n');
    const bad = await plim.api('/api/link', 'not json');
    assert.equal(bad.status, 400);
    assertJson(bad);
    assert.equal(bad.body, `{"error":"${BAD_BODY}"}\n`);
  });

  test('paths: matched exactly; unclean ones are redirected, unknown ones get the 404', async () => {
    for (const [from, to] of [['/api//ping', '/api/ping'], ['/api/./ping', '/api/ping'], ['/a/../api/ping', '/api/ping'], ['//', '/']]) {
      const res = await plim.api(from);
      assert.equal(res.status, 301, from);
      assert.equal(res.headers.location, to, from);
    }
    for (const route of ['/api/ping/', '/Api/ping', '/API/PING', '/index.html', '/api/nothing', '/alive/']) {
      assertPlain(await plim.api(route), 404, '404 page not found', route);
    }
  });

  test('/alive answers 204 with no body to GET, POST and HEAD', async () => {
    for (const method of ['GET', 'POST', 'HEAD']) {
      const res = await plim.request({ method, path: '/alive', body: method === 'POST' ? '{}' : undefined });
      assert.equal(res.status, 204, method);
      assert.equal(res.raw.length, 0, method);
    }
  });

  test('the register page: headers, every placeholder filled, the three forms the probe reads', async () => {
    const get = await plim.request({ path: '/' });
    const post = await plim.request({ method: 'POST', path: '/', body: '{}' });
    for (const res of [get, post]) {
      assert.equal(res.status, 200);
      assert.equal(res.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(res.headers['cache-control'], 'no-store');
      assert.equal(res.headers['x-frame-options'], 'DENY');
    }
    assert.equal(post.body, get.body);
    const page = get.body;
    const left = page.match(/__(BASEHTML|BASECSS|BASEJS|CORE|SIG|TOKEN|EMBLEM|LOGO|TITLE|VERSION|APPID|DATA|PARTS)__/g);
    assert.equal(left, null, `placeholders left: ${left}`);

    const root = page.match(/<html\b[^>]*>/);
    assert.ok(root, 'a root element');
    const rootEnd = root.index + root[0].length;
    assert.ok(page.indexOf('data-app=') > root.index && page.indexOf('data-app=') < rootEnd, 'data-app first on the root element');
    assert.ok(page.indexOf('data-version=') > root.index && page.indexOf('data-version=') < rootEnd, 'data-version first on the root element');
    assert.match(root[0], /data-app="DralenPlim"/);
    assert.match(root[0], /data-version="1\.0\.0"/);
    const token = page.match(/var TOKEN = "([0-9a-f]+)"/)?.[1];
    assert.match(token, /^[0-9a-f]{48}$/);
    assert.equal(token, plim.token);

    const logo = `data:image/png;base64,${web('logo.png').toString('base64')}`;
    const emblem = `data:image/png;base64,${web('emblem.png').toString('base64')}`;
    assert.match(page, new RegExp(`<link rel="icon" type="image/png" href="${logo.replace(/[+/]/g, '\\$&')}">`));
    assert.ok(page.includes(`<footer class="sig"><a href="${SITE}" target="_blank" rel="noopener"`), 'the footer links the site');
    assert.ok(page.includes(`<img src="${emblem}" width="42" height="42" alt="">`), 'the footer shows the emblem');
    const size = (png) => [png.readUInt32BE(16), png.readUInt32BE(20)];
    assert.deepEqual(size(web('logo.png')), [256, 256]);
    assert.deepEqual(size(web('emblem.png')), [192, 192]);
  });

  test('/api/link opens https addresses only', async () => {
    const refused = [
      ['http://example.com/', { url: 'http://example.com/' }, BAD_LINK],
      ['upper-case scheme', { url: 'HTTPS://EXAMPLE.COM/' }, BAD_LINK],
      ['empty text', { url: '' }, BAD_LINK],
      ['no url member', {}, BAD_LINK],
      ['seven bytes', { url: 'https:/' }, BAD_LINK],
      ['leading blank', { url: ' https://example.com/' }, BAD_LINK],
      ['javascript:', { url: 'javascript:alert(1)' }, BAD_LINK],
      ['not JSON', 'hello', BAD_BODY],
      ['empty body', '', BAD_BODY],
      ['url of the wrong type', { url: 5 }, BAD_BODY],
      ['an array', '["https://example.com/"]', BAD_BODY],
      ['cut off', '{"url":"https://example.com/"', BAD_BODY],
    ];
    for (const [name, body, message] of refused) {
      const res = await plim.api('/api/link', body);
      assert.equal(res.status, 400, name);
      assert.deepEqual(assertJson(res, name), { error: message }, name);
    }
    const get = await plim.api('/api/link');
    assert.equal(get.status, 400);
    assert.deepEqual(get.json, { error: BAD_BODY });

    const opened = ['https://', `https://example.com/a?b=c d&e=<f>;$(id)"'`, 'https://upper.example/', 'https://after.example/'];
    const bodies = [{ url: opened[0] }, { url: opened[1] }, { URL: opened[2] }, `{"url":"${opened[3]}"} trailing text`];
    for (const body of bodies) {
      const res = await plim.api('/api/link', body);
      assert.equal(res.status, 200, JSON.stringify(body));
      assert.deepEqual(res.json, { ok: true });
    }
    const got = await waitFor(() => (plim.calls('xdg-open').length >= opened.length ? plim.calls('xdg-open') : null));
    assertOpened(got, opened);
  });

  test('/gosite opens the maker\'s site with any method, without a token', async () => {
    const before = plim.calls('xdg-open').length;
    for (const method of ['GET', 'POST']) {
      const res = await plim.request({ method, path: '/gosite' });
      assert.equal(res.status, 204, method);
      assert.equal(res.raw.length, 0);
    }
    const got = await waitFor(() => (plim.calls('xdg-open').length >= before + 2 ? plim.calls('xdg-open').slice(before) : null));
    assert.deepEqual(got.map((c) => c.args), [[SITE], [SITE]]);
  });

  test('/api/folder creates the output folder and opens it', async () => {
    assert.equal(fs.existsSync(plim.outputDir), false);
    const before = plim.calls('xdg-open').length;
    const res = await plim.api('/api/folder', {});
    assert.equal(res.status, 200);
    assert.deepEqual(res.json, { ok: true });
    assert.ok(fs.statSync(plim.outputDir).isDirectory());
    if (OPENERS_SKIP) return;
    const got = await waitFor(() => plim.calls('xdg-open')[before]);
    assert.deepEqual(got.args, [plim.outputDir]);
  });

  // The body cap: rows end their JSON value at the cap, one byte past it, or early in a body that
  // runs one byte past it. The padding goes before the value where it can (blanks before a value
  // are skipped quickly; inside an object they are parsed). Bodies stay within a byte of the cap so
  // that the server reads every byte sent and the connection ends in an orderly close, not a reset.
  test('the 40 MiB body cap: a value that ends within it is read, one that needs more is not', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const post = (body) => new Promise((resolve, reject) => {
      const req = http.request({
        host: '127.0.0.1', port: plim.port, method: 'POST', path: '/api/link', agent, setHost: false,
        headers: { Host: plim.addr, 'X-Token': plim.token, 'Content-Length': body.length },
      }, (res) => {
        const socket = res.socket;
        const closed = new Promise((done) => { socket.once('close', () => done(true)); setTimeout(() => done(false), 5000).unref(); });
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString('utf8'), closed }));
      });
      req.on('error', reject);
      req.end(body);
    });
    const padded = (head, tail, total) => {
      const body = Buffer.alloc(total, 0x20);
      body.write(head, 0);
      body.write(tail, total - tail.length);
      return body;
    };
    try {
      const before = plim.calls('xdg-open').length;
      const atCap = await post(padded(' ', '{"url":"https://x"}', CAP));
      assert.equal(atCap.status, 200, atCap.body);
      assert.notEqual(atCap.headers.connection, 'close');

      const pastCap = await post(padded(' ', '{"url":"https://z"}', CAP + 1));
      assert.equal(pastCap.status, 400);
      assert.deepEqual(JSON.parse(pastCap.body), { error: BAD_BODY });
      assert.equal(pastCap.headers.connection, 'close');
      assert.equal(await pastCap.closed, true, 'the connection is closed');

      const earlyInLongBody = await post(padded('{"url":"https://y"}', ' ', CAP + 1));
      assert.equal(earlyInLongBody.status, 200, earlyInLongBody.body);
      assert.equal(earlyInLongBody.headers.connection, 'close');
      assert.equal(await earlyInLongBody.closed, true, 'the connection is closed');

      const got = await waitFor(() => (plim.calls('xdg-open').length >= before + 2 ? plim.calls('xdg-open').slice(before) : null));
      assertOpened(got, ['https://x', 'https://y']);
    } finally {
      agent.destroy();
    }
  });
});

test('with no browser the window opens in the default browser, and nothing is printed', async () => {
  const plim = await startPlim({ browser: 'none' });
  try {
    const [call] = await waitFor(() => (plim.calls('xdg-open').length ? plim.calls('xdg-open') : null));
    assert.deepEqual(call.args, ['http://127.0.0.1:47938/']);
    assert.equal((await plim.api('/api/ping')).status, 200);
    assert.equal(plim.stderr, '');
  } finally {
    await plim.stop();
  }
  assert.equal(await accepting(), false);
});
