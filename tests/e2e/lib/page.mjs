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

export class Register {
  constructor(plim, context, page) {
    this.plim = plim;
    this.context = context;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }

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

  async close() {
    await this.context.close();
    await this.plim.stop();
    await waitFor(async () => !(await canConnect()), { timeout: 10000 });
  }
}

// Starts the program over a stored register and opens its page. `clock` is a time for
// Playwright's clock (installed before the page loads); `init` runs in the page before its own
// scripts; `route` ({ url, handler }) stands in for the program on one address, for failures that
// cannot be had for real. `scale` is the screen's device pixels per CSS pixel.
export async function openRegister({ data, accepted = true, size = SIZES.wide, scale = 1, clock, init, route, dirs, bin } = {}) {
  const plim = await startPlim({ dirs: dirs ?? homeWith({ data, accepted }), bin });
  const context = await (await theBrowser()).newContext({
    viewport: size, deviceScaleFactor: scale, locale: 'he-IL', timezoneId: process.env.TZ ?? 'Asia/Jerusalem',
  });
  const page = await context.newPage();
  if (clock !== undefined) await page.clock.install({ time: clock });
  if (init) await page.addInitScript(init);
  if (route) await page.route(route.url, route.handler);
  const reg = new Register(plim, context, page);
  const state = page.waitForEvent('requestfinished', (r) => r.url().endsWith('/api/state'))
    .catch(() => {});
  const failed = page.waitForEvent('requestfailed', (r) => r.url().endsWith('/api/state'));
  await page.goto(`http://${plim.addr}/`);
  await Promise.race([state, failed]);
  // The stored register is drawn once its reply is in: let that task run.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  return reg;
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

// Opens a register, runs `body` on it, checks that the page threw nothing, and closes it.
export async function onRegister(options, body) {
  const reg = await openRegister(options);
  try {
    await body(reg);
    assert.deepEqual(reg.errors, [], 'errors thrown in the page');
  } finally {
    await reg.close();
  }
}
