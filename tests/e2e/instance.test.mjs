// One running instance: a second start of the same version opens a window on the first, another
// version replaces it, and a port held by something else sends the new one to a free port.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { BROWSER, PORT, calls, makeHome, nativePath, onWine, request, spawnPlim, startPlim, waitFor } from './lib/harness.mjs';
import { accepting, exitWithin, fakeProgram, startAnywhere, windowAddresses } from './lib/instances.mjs';

const MAIN = `http://127.0.0.1:${PORT}/`;
const PROBE_BYTES = 8388608;
const SOME_TOKEN = 'ab'.repeat(24);

// Stops every instance and fake of a test, so that the next one finds 47938 free.
async function cleanUp(...things) {
  for (const thing of things) await (thing?.stop ?? thing?.close)?.call(thing);
  await waitFor(async () => !(await accepting()));
}

test('a second start of the same version opens one more window on the first and exits', async () => {
  const first = await startPlim();
  let second;
  try {
    await waitFor(() => windowAddresses(first.dirs).length === 1);
    second = spawnPlim(first.dirs);
    assert.equal(await exitWithin(second, 5000), 0);
    const windows = await waitFor(() => (first.calls(BROWSER).length === 2 ? first.calls(BROWSER) : null));
    assert.deepEqual(windowAddresses(first.dirs), [MAIN, MAIN]);
    assert.deepEqual(windows[1].args, windows[0].args, 'the same window: profile, switches, 1400 × 900');
    assert.equal(second.stderr, '');
    assert.equal((await first.api('/api/ping')).status, 200);
  } finally {
    await cleanUp(second, first);
  }
});

test('/api/quit replies {"ok":true} and the process ends about 300 ms later', async () => {
  const plim = await startPlim();
  try {
    const quit = await plim.api('/api/quit', {});
    const asked = Date.now();
    assert.equal(quit.status, 200);
    assert.equal(quit.body, '{"ok":true}\n');
    assert.equal((await plim.api('/api/ping')).status, 200, 'still serving right after the reply');
    assert.equal(await exitWithin(plim, 3000), 0);
    const took = Date.now() - asked;
    assert.ok(took >= 200 && took < 1500, `ended ${took} ms after the reply`);
  } finally {
    await cleanUp(plim);
  }
});

test('a start of another version makes the running one quit and takes 47938', async () => {
  const first = await startPlim();
  let second;
  try {
    await waitFor(() => windowAddresses(first.dirs).length === 1);
    second = spawnPlim(first.dirs, { bin: 'plim-other' });
    assert.equal(await exitWithin(first, 5000), 0);
    await waitFor(() => windowAddresses(first.dirs).length === 2, { timeout: 12000 });
    assert.deepEqual(windowAddresses(first.dirs), [MAIN, MAIN]);
    const page = await request({ path: '/' });
    assert.match(page.body, /<html[^>]* data-version="1\.0\.1"/);
    second.token = page.body.match(/var TOKEN = "([0-9a-f]{48})"/)[1];
    assert.notEqual(second.token, first.token);
    assert.equal((await second.api('/api/ping')).status, 200);
    assert.equal((await request({ path: '/api/ping', token: first.token })).status, 403);
  } finally {
    await cleanUp(second, first);
  }
});

// wine's sockets take seconds for the 8 MiB page, near the probe's 3 s limit: there the two tests
// of that page would test the machine's load, not the program.
const SLOW_PROBE = onWine && 'an 8 MiB page takes wine about as long as the probe may';

// Pages that are not a running instance to hand over to. The probe reads at most 8 MiB, so a page
// whose data-app starts at byte 8388608 (counting from 0) is not ours.
const NOT_OURS = [
  ['a page without data-app', '<!DOCTYPE html><html><body>someone else</body></html>'],
  ['a page with data-app only beyond 8 MiB', `<html>${' '.repeat(PROBE_BYTES - 9)}<b data-app="DralenPlim" data-version="1.0.1"></b><script>var TOKEN = "${SOME_TOKEN}";</script>`],
  ['an instance whose page lacks the token', '<html data-app="DralenPlim" data-version="0.9.0"><body>old</body></html>'],
];

for (const [name, page] of NOT_OURS) {
  const skip = page.length > PROBE_BYTES && SLOW_PROBE;
  test(`47938 held by ${name}: no quit request, a free port, and Host 47938 is refused there`, { skip }, async () => {
    const fake = await fakeProgram(page);
    let plim;
    try {
      // Going straight to a free port: well within the ~10 s that a hand-over would wait.
      plim = await startAnywhere({}, { timeout: 5000 });
      assert.notEqual(plim.port, PORT);
      assert.match(plim.window, /^http:\/\/127\.0\.0\.1:\d+\/$/);
      assert.deepEqual(fake.requests.map((r) => [r.method, r.url, r.headers.host]), [['GET', '/', `127.0.0.1:${PORT}`]]);
      const own = await plim.request({ path: '/' });
      assert.equal(own.status, 200);
      assert.match(own.body, /data-app="DralenPlim"/);
      assert.equal((await plim.api('/api/ping')).status, 200);
      for (const route of ['/', '/api/ping', '/alive']) {
        const res = await plim.request({ path: route, host: `127.0.0.1:${PORT}`, token: plim.token });
        assert.equal(res.status, 403, route);
        assert.equal(res.body, 'forbidden\n');
      }
    } finally {
      await cleanUp(plim, fake);
    }
  });
}

test('the probe reads 8 MiB: attributes that end right there are still ours', { skip: SLOW_PROBE }, async () => {
  const attributes = `<html data-app="DralenPlim" data-version="1.0.0"`;
  const fake = await fakeProgram(`${' '.repeat(PROBE_BYTES - attributes.length)}${attributes}><script>var TOKEN = "${SOME_TOKEN}";</script>`);
  let plim;
  try {
    plim = spawnPlim(makeHome());
    assert.equal(await exitWithin(plim, 5000), 0);
    await waitFor(() => windowAddresses(plim.dirs).length === 1);
    assert.deepEqual(windowAddresses(plim.dirs), [MAIN]);
    assert.deepEqual(fake.requests.map((r) => [r.method, r.url]), [['GET', '/']]);
  } finally {
    await cleanUp(plim, fake);
  }
});

// "1.0" and "1.0.0" are different versions. This one takes the quit request and stays.
test('another version that does not quit: the quit request, then a free port after the retries', async () => {
  const fake = await fakeProgram(`<html data-app="DralenPlim" data-version="1.0"><script>var TOKEN = "${SOME_TOKEN}";</script></html>`);
  let plim;
  try {
    const started = Date.now();
    plim = await startAnywhere({}, { timeout: 20000 });
    const took = Date.now() - started;
    assert.notEqual(plim.port, PORT);
    const [probe, quit, ...rest] = fake.requests;
    assert.deepEqual([probe.method, probe.url, probe.headers.host], ['GET', '/', `127.0.0.1:${PORT}`]);
    assert.deepEqual([quit.method, quit.url, quit.headers.host, quit.body], ['POST', '/api/quit', `127.0.0.1:${PORT}`, '{}']);
    assert.equal(quit.headers['x-token'], SOME_TOKEN);
    assert.equal(quit.headers['content-type'], undefined);
    assert.deepEqual(rest, []);
    assert.ok(took >= 9500, `waited ${took} ms for the port`);
  } finally {
    await cleanUp(plim, fake);
  }
});

// A program that takes the connection and never answers: the probe gives up after its 3 s and the
// new instance goes to a free port without asking anything to quit.
test('47938 held by a program that never answers: a free port after the 3 s of the probe', async () => {
  const sockets = [];
  const silent = net.createServer((socket) => { sockets.push(socket); socket.on('error', () => {}); });
  await new Promise((resolve, reject) => { silent.once('error', reject); silent.listen(PORT, '127.0.0.1', resolve); });
  const fake = { close: () => new Promise((resolve) => { for (const s of sockets) s.destroy(); silent.close(resolve); }) };
  let plim;
  try {
    const started = Date.now();
    plim = await startAnywhere({}, { timeout: 8000 });
    const took = Date.now() - started;
    assert.notEqual(plim.port, PORT);
    assert.equal(sockets.length, 1, 'one connection: the probe, and no quit request');
    assert.ok(took >= 2900 && took < 6000, `went to a free port after ${took} ms`);
    assert.equal((await plim.api('/api/ping')).status, 200);
  } finally {
    await cleanUp(plim, fake);
  }
});

// No port at all: 47938 held by a program that answers nothing, and the one local port that the
// system may hand out taken as well. The range of local ports may only change in a network
// namespace of this test's own. Under wine, a build of the program records the message box.
test('no port at all: the message box, then the process ends', { skip: !process.env.PLIM_OWN_NETNS && 'needs a network namespace of its own' }, async () => {
  const range = '/proc/sys/net/ipv4/ip_local_port_range';
  const before = fs.readFileSync(range, 'utf8');
  const servers = [];
  const hold = (port) => new Promise((resolve, reject) => {
    const server = net.createServer((socket) => socket.on('error', () => {}));
    servers.push(server);
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  try {
    await hold(PORT);
    await hold(48000);
    fs.writeFileSync(range, '48000 48000');
    const dirs = makeHome();
    const log = path.join(dirs.root, 'message.txt');
    const plim = spawnPlim(dirs, { bin: onWine ? 'plim-messagebox' : 'plim', env: { PLIM_MESSAGE_LOG: nativePath(log) } });
    assert.equal(await exitWithin(plim, 15000), 0);
    const text = 'התוכנה לא הצליחה להיפתח. נסו להפעיל מחדש את המחשב.';
    if (onWine) {
      // MB_OK | MB_ICONINFORMATION | MB_RIGHT | MB_RTLREADING, no owner window
      assert.equal(fs.readFileSync(log, 'utf8'), `owner=none\nstyle=0x00180040\ncaption=Tavrelo\ntext=${text}\n`);
    } else {
      assert.equal(plim.stderr, `Tavrelo: ${text}\n`);
    }
    assert.deepEqual(calls(dirs), [], 'no window is opened');
  } finally {
    fs.writeFileSync(range, before);
    for (const server of servers) await new Promise((resolve) => server.close(resolve));
  }
});
