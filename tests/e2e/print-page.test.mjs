// The print page in a headless browser: what it hands Core, what it shows, its pings, and when it
// prints and closes, on Playwright's clock. The page comes from the real program; only its Core
// script is swapped for a stand-in that records its calls, and window.print and window.close are
// stubbed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { startPlim, waitFor } from './lib/harness.mjs';
import { closeBrowser, inBrowser } from './lib/page.mjs';

const STAND_IN = fs.readFileSync(new URL('./fixtures/stand-in-core.js', import.meta.url), 'utf8');
const KIT = {
  title: 'כותרת הדוח',
  css: 'h1 { color: rgb(1, 2, 3); }',
  body: '<h1 id="rep">דוח &lt;1&gt;</h1><p>שורה</p>',
};

// Runs before the page's own scripts: stubs for print and close that note when they were called
// (print also closes its dialog at once, as a user who cancels), a note of when each ping is sent,
// and the globals that exist before.
function pageStubs() {
  window.__printAt = [];
  window.__closeAt = [];
  window.__aliveAt = [];
  const send = window.fetch;
  window.fetch = function (url, ...rest) {
    if (String(url).startsWith('/alive')) window.__aliveAt.push(performance.now());
    return send.call(this, url, ...rest);
  };
  window.print = () => {
    window.__printAt.push(performance.now());
    setTimeout(() => window.dispatchEvent(new Event('afterprint')), 0);
  };
  window.close = () => window.__closeAt.push(performance.now());
  window.__globalsBefore = [];
  window.__globalsBefore.push(...Object.keys(window));
}

// The page's clock: Playwright's, from before the page loads.
const AT = new Date(2024, 2, 5, 18, 0).getTime();

let plim;
const data = { data: { settings: { name: '</script><b>' } }, from: '2024-03-05', to: '2024-03-05', list: true, line: 'a\u2028b' };
let id;

before(async () => {
  plim = await startPlim();
  const res = await plim.api('/api/print', { data, parts: ['x'] });
  assert.equal(res.status, 200);
  const window = await waitFor(() => plim.calls('chromium').find((c) => c.args.some((a) => a.includes('/kit?auto=1&job='))));
  id = window.args.find((a) => a.includes('/kit?auto=1&job=')).match(/job=([0-9a-f]{20})/)[1];
});
after(async () => {
  await closeBrowser();
  await plim.stop();
});

// Opens the print page with the given query in a new page of the context, its Core the stand-in.
async function openKit(context, query, { failAlive = false } = {}) {
  const page = await context.newPage();
  const alive = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/alive') alive.push(Date.now());
  });
  await page.addInitScript(pageStubs);
  await page.route('**/kit?*', async (route) => {
    const res = await route.fetch();
    const html = (await res.text()).replace(/<script>[\s\S]*?<\/script>\n<\/head>/, () => `<script>${STAND_IN}</script>\n</head>`);
    await route.fulfill({ response: res, body: html });
  });
  if (failAlive) await page.route('**/alive', (route) => route.abort());
  const res = await page.goto(`http://127.0.0.1:47938/kit${query}`);
  assert.equal(res.status(), 200);
  return { page, alive };
}

const state = (page) =>
  page.evaluate(() => ({
    printAt: window.__printAt,
    closeAt: window.__closeAt,
    kitAt: window.Core.kitAt,
    aliveAt: window.__aliveAt,
    calls: window.Core.calls,
    title: document.title,
    css: document.getElementById('kitcss').textContent,
    body: document.body.innerHTML,
    newGlobals: Object.keys(window).filter((k) => !window.__globalsBefore.includes(k)),
    root: ['lang', 'dir', 'translate'].map((a) => document.documentElement.getAttribute(a)),
    google: document.querySelector('meta[name="google"]').content,
  }));

test('without auto=1 the page shows the report from Core, pings every 5 s, and never prints or closes', async () => {
  // The pings fail on purpose: the page must not mind.
  await inBrowser({ clock: AT, allow: [/^request GET \/alive: net::ERR_FAILED$/] }, async ({ context, watch }) => {
    const { page, alive } = await openKit(context, `?job=${id}`, { failAlive: true });
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await page.clock.runFor(10000);
    await waitFor(() => alive.length >= 2);
    const s = await state(page);

    assert.deepEqual(s.calls, [['unpack', data], ['kitParts', { unpacked: data }, ['x']]]);
    assert.equal(s.title, KIT.title);
    assert.equal(s.css, KIT.css);
    assert.equal(s.body, KIT.body, 'the report replaces the script element');
    assert.deepEqual(s.newGlobals, ['Core']);
    assert.deepEqual(s.root, ['he', 'rtl', 'no']);
    assert.equal(s.google, 'notranslate');

    assert.deepEqual(s.printAt, []);
    assert.deepEqual(s.closeAt, []);
    const gap = s.aliveAt[1] - s.aliveAt[0];
    assert.ok(gap > 4500 && gap < 5500, `pings ${gap} ms apart`);
    assert.deepEqual(watch.errors, [], 'a failed ping is ignored');
  });
});

test('with auto=1 the page prints about 500 ms after it loads and closes 200 ms after printing', async () => {
  await inBrowser({ clock: AT }, async ({ context, watch }) => {
    const { page } = await openKit(context, `?auto=1&job=${id}`);
    // The print, the close after it, and 700 ms more in which nothing else may happen.
    await page.clock.runFor(1400);
    const s = await state(page);
    assert.equal(s.printAt.length, 1);
    const toPrint = s.printAt[0] - s.kitAt;
    assert.ok(toPrint >= 480 && toPrint < 900, `printed ${toPrint} ms after load`);
    assert.equal(s.closeAt.length, 1);
    const toClose = s.closeAt[0] - s.printAt[0];
    assert.ok(toClose >= 190 && toClose < 500, `closed ${toClose} ms after printing`);
    assert.deepEqual(watch.errors, []);
  });
});

test('only auto=1 right after "?" or "&" makes the page print', async () => {
  const cases = [
    [`?auto=1&job=${id}`, true],
    [`?job=${id}&auto=1`, true],
    [`?job=${id}&auto=10`, true],
    [`?job=${id}&xauto=1`, false],
    [`?job=${id}&auto=0`, false],
    [`?job=${id}&auto=`, false],
    [`?job=${id}#auto=1`, false],
  ];
  await inBrowser({ clock: AT }, async ({ context }) => {
    const pages = await Promise.all(cases.map(([query]) => openKit(context, query)));
    for (const [i, [query, prints]] of cases.entries()) {
      await pages[i].page.clock.runFor(1200);
      const s = await state(pages[i].page);
      assert.equal(s.printAt.length, prints ? 1 : 0, query);
    }
  });
});
