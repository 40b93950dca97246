// The register page as a seller meets it: the real program in a temporary home (its own window is
// the recording stub), the page in headless Chromium, and "data.json" read back from the disk.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { makeHome, startPlim, waitFor, canConnect, slack } from './harness.mjs';

export const SIZES = { wide: { width: 1400, height: 900 }, small: { width: 1024, height: 768 } };

// Where the tests leave their screenshots: the build folder, never the source tree.
export const SHOTS = path.join(process.env.PLIM_BIN_DIR ?? 'build/debug', 'screenshots');

let browser = null;
export async function theBrowser() {
  browser ??= await chromium.launch({ executablePath: '/usr/bin/chromium' });
  return browser;
}
export async function closeBrowser() {
  await browser?.close();
  browser = null;
}

// A home holding a stored register: `data` becomes "data.json", `accepted` the terms in
// "prefs.json".
export function homeWith({ data, accepted = true } = {}) {
  const dirs = makeHome();
  const config = path.join(dirs.config, 'DralenPlim');
  fs.mkdirSync(config, { recursive: true });
  if (data !== undefined) fs.writeFileSync(path.join(config, 'data.json'), typeof data === 'string' ? data : JSON.stringify(data));
  if (accepted) fs.writeFileSync(path.join(config, 'prefs.json'), '{"accepted": true}');
  return dirs;
}

// What a page may not do unnoticed: throw (an uncaught exception or an unhandled rejection), write
// an error to its console, or have a request fail (no answer at all, or an answer of 400 and up,
// noted with the start of its body). Each becomes one line in `errors`; a test that provokes one
// on purpose says so first with allow(pattern), and a line it matches goes to `allowed` instead.
export class PageWatch {
  constructor(allow = []) {
    this.errors = [];
    this.allowed = [];
    this.patterns = [...allow];
    this.inFlight = new Map(); // request → its page, from its start until it is answered or fails
    this.sent = 0;
    this.reading = new Set();  // bodies of failed answers still being read
  }

  // Watches every page of the context, the ones opened later too.
  context(context) {
    for (const page of context.pages()) this.page(page);
    context.on('page', (page) => this.page(page));
  }

  page(page) {
    const where = (r) => `${r.method()} ${new URL(r.url()).pathname}`;
    page.on('pageerror', (e) => this.note(`uncaught ${e.stack?.split('\n').slice(0, 2).map((l) => l.trim()).join(' ') ?? e}`));
    page.on('console', (m) => {
      // Chromium's own line for a failed request: the request is noted below, with its address.
      if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) this.note(`console.error ${m.text()}`);
    });
    page.on('request', (r) => { this.inFlight.set(r, page); this.sent++; });
    page.on('requestfinished', (r) => this.inFlight.delete(r));
    page.on('requestfailed', (r) => {
      this.inFlight.delete(r);
      const why = r.failure()?.errorText ?? 'failed';
      // A request the browser dropped because its page went away (closed, reloaded) is no failure.
      if (why !== 'net::ERR_ABORTED') this.note(`request ${where(r)}: ${why}`);
    });
    page.on('response', (r) => {
      if (r.status() < 400) return;
      // A page that goes before its answer is read leaves the line without the body.
      const read = r.text().catch(() => '').then((body) => this.note(`request ${where(r.request())}: ${r.status()} ${body.slice(0, 200).trim()}`.trim()));
      this.reading.add(read);
      read.finally(() => this.reading.delete(read));
    });
  }

  // From now on, problems whose line matches `pattern` are expected.
  allow(pattern) { this.patterns.push(pattern); }

  note(line) {
    (this.patterns.some((p) => p.test(line)) ? this.allowed : this.errors).push(line);
  }

  // Fails with the unexpected problems, after `failure` (the test's own) if there is one.
  async check(failure) {
    await Promise.all(this.reading);
    if (failure) {
      if (this.errors.length && failure instanceof Error) failure.message += `\nand in the page:\n  ${this.errors.join('\n  ')}`;
      throw failure;
    }
    assert.deepEqual(this.errors, [], 'errors in the page');
  }
}

// The line of a request to `route` ("POST /api/data") that the program refused with `status` and
// the error `message`, for allow(); its body may be unread.
export function refusal(route, status, message) {
  const quote = (s) => s.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
  return new RegExp(`^request ${quote(route)}: ${status}( ${quote(JSON.stringify({ error: message }))})?$`);
}

// The one way a test opens pages: a fresh browser context whose every page is watched (PageWatch);
// `body` gets { context, watch }. The context is closed after it, and the test fails on a problem
// of any page that was not allowed. `allow` lists the patterns allowed from the start; `clock`
// installs Playwright's clock at that time in every page of the context before it loads.
export async function inBrowser({ allow, clock, ...options } = {}, body) {
  const context = await (await theBrowser()).newContext({
    locale: 'he-IL', timezoneId: process.env.TZ ?? 'Asia/Jerusalem', ...options,
  });
  const watch = new PageWatch(allow);
  watch.context(context);
  let failure = null;
  try {
    if (clock !== undefined) await context.clock.install({ time: clock });
    await body({ context, watch });
  } catch (e) {
    failure = e;
  }
  await Promise.all(watch.reading);
  await context.close();
  await watch.check(failure);
}

// Lets the pages' work of now end: the tasks they have queued run (a page's clock, if installed,
// stands still meanwhile) and every request they have sent is answered; done once a round of that
// saw no new request. What a page does later, on a timer, is the clock's to bring about.
export async function settled(watch, ...pages) {
  const busy = () => [...watch.inFlight.values()].some((p) => pages.includes(p));
  for (let sent = -1; sent !== watch.sent;) {
    sent = watch.sent;
    for (const page of pages) await page.evaluate(nextTasks);
    await waitFor(() => !busy());
  }
}

// In a page: resolves once the tasks queued before it have run. A save asks the lock manager
// before it goes (the two-window rule), so its answers are waited for too.
async function nextTasks() {
  if (navigator.locks) await navigator.locks.query();
  for (let i = 0; i < 3; i++) {
    await new Promise((resolve) => { const c = new MessageChannel(); c.port1.onmessage = resolve; c.port2.postMessage(0); });
  }
}

export class Register {
  constructor(plim, context, page, watch) {
    this.plim = plim;
    this.context = context;
    this.page = page;
    this.watch = watch;
  }

  // The problems of the register's pages that no allow() expected.
  get errors() { return this.watch.errors; }
  allow(pattern) { this.watch.allow(pattern); }

  get dataPath() { return path.join(this.plim.configDir, 'data.json'); }

  // The stored document, or null while there is none.
  stored() {
    return fs.existsSync(this.dataPath) ? JSON.parse(fs.readFileSync(this.dataPath, 'utf8')) : null;
  }

  // Waits until the stored document satisfies the predicate, and gives it.
  async storedWhen(predicate, timeout = 5000 * slack) {
    let last = null;
    await waitFor(() => {
      try { last = this.stored(); } catch { return false; }
      return last !== null && predicate(last);
    }, { timeout });
    return last;
  }

  // Lets the given pages (the register's own by default) finish what they are doing now.
  settled(...pages) { return settled(this.watch, ...(pages.length ? pages : [this.page])); }

  async shot(name) {
    fs.mkdirSync(SHOTS, { recursive: true });
    const size = this.page.viewportSize();
    await this.page.screenshot({ path: path.join(SHOTS, `${name}-${size.width}x${size.height}.png`) });
  }

  // The visible message of the strip, or null.
  async toast() {
    const strip = this.page.locator('#toast');
    return (await strip.isVisible()) ? strip.locator('#toastText').innerText() : null;
  }

  // The confirmation of the last sale, in the cart, or null.
  async sold() {
    const box = this.page.locator('#sold');
    return (await box.isVisible()) ? box.innerText() : null;
  }

  async tab(name) { await this.page.locator(`.tabs label:has(input[value="${name}"])`).click(); }
  // The reports pane's long lists place their rows past the first few in the frames after a draw.
  async wholeLists() {
    for (const id of ['#rProd', '#rSales']) await this.page.locator(`${id}:not([aria-busy])`).waitFor({ state: 'attached' });
  }
}

// Opens the register's page in the context and waits until the stored register is drawn.
// `route` ({ url, handler }) stands in for the program on one address, for failures that cannot be
// had for real.
async function openPage(plim, context, { init, route } = {}) {
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  if (route) await page.route(route.url, route.handler);
  const state = page.waitForEvent('requestfinished', (r) => r.url().endsWith('/api/state')).catch(() => {});
  const failed = page.waitForEvent('requestfailed', (r) => r.url().endsWith('/api/state'));
  await page.goto(`http://${plim.addr}/`);
  await Promise.race([state, failed]);
  // The register is drawn in the tasks that follow its reply.
  await page.evaluate(nextTasks);
  return page;
}

// The fixture of every test of the register's page: starts the program over a stored register
// (`data`, `accepted`, or a home `dirs`, on the build `bin`), opens its page in a fresh context
// (inBrowser: `clock`, `allow`; `size`, `scale` its viewport and device pixels per CSS pixel;
// `init` runs in the page before its own scripts; `route` as openPage; `env` the program's own
// environment on top of ours), runs `body` on the Register, then closes the page and stops the
// program. Fails on any page problem not allowed.
export async function onRegister({ data, accepted = true, size = SIZES.wide, scale = 1, clock, allow, init, route, dirs, bin, env } = {}, body) {
  const plim = await startPlim({ dirs: dirs ?? homeWith({ data, accepted }), bin, env });
  try {
    await inBrowser({ viewport: size, deviceScaleFactor: scale, clock, allow }, async ({ context, watch }) => {
      const page = await openPage(plim, context, { init, route });
      await body(new Register(plim, context, page, watch));
    });
  } finally {
    await plim.stop();
    await waitFor(async () => !(await canConnect()), { timeout: 10000 });
  }
}

// Waits until the focus is inside `selector`: an opened dialog moves it there a moment later.
export async function focusIn(page, selector) {
  await page.waitForFunction((s) => document.activeElement?.closest(s) !== null, selector);
}

// A product record as the page stores it.
export function product(id, name, price, extra = {}) {
  return { id, name, price, emoji: '', color: '#2c6be0', cat: '', stock: null, hide: false, code: '', ...extra };
}

export function documentOf({ products = [], sales = [], settings = {} } = {}) {
  return { products, sales, settings: { name: '', float: 0, stock: false, sound: false, ...settings } };
}

// The register's own Core script, as the page carries it, for building fixtures and expectations.
export const Core = createRequire(import.meta.url)('../../../web/core.js');
