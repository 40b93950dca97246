// The window's frame as a seller meets it: the terms at the first start, the about box, messages,
// the update check and the announcements from the maker's site, the liveness ping, and the
// failures of the program's calls.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { onRegister, refusal, closeBrowser, homeWith, documentOf, product, SIZES } from './lib/page.mjs';
import { startSite, VERSION_PATH, ADS_PATH, json } from './lib/fakesite.mjs';
import { waitFor } from './lib/harness.mjs';

after(closeBrowser);

const onScreen = (page, sel) => page.locator(sel).isVisible();

test('the first start asks for the terms and will not be dismissed until they are accepted', async () => {
  for (const size of [SIZES.wide, SIZES.small]) {
    await onRegister({ accepted: false, size }, async (reg) => {
      const { page } = reg;
      await page.locator('#about').waitFor();
      assert.equal(await onScreen(page, '#aboutX'), false, 'no close button in first-run mode');
      assert.equal(await page.locator('#startBtn').isDisabled(), true);
      await reg.shot('first-start');

      await page.keyboard.press('Escape');
      await page.mouse.click(5, size.height - 5); // the backdrop, outside the box
      assert.equal(await onScreen(page, '#about'), true, 'Escape and the backdrop leave it open');

      await page.locator('#agree').check();
      assert.equal(await page.locator('#startBtn').isEnabled(), true);
      await page.locator('#agree').uncheck();
      assert.equal(await page.locator('#startBtn').isDisabled(), true, 'clearing the box disables it again');

      await page.locator('#agree').check();
      await page.locator('#startBtn').click();
      assert.equal(await onScreen(page, '#about'), false);
      const prefs = path.join(reg.plim.configDir, 'prefs.json');
      await waitFor(() => fs.existsSync(prefs) && JSON.parse(fs.readFileSync(prefs, 'utf8')).accepted === true);
      assert.deepEqual(reg.errors, []);
    });
  }
});

test('the about box from the header closes by Escape but not by its backdrop, and gives the focus back', async () => {
  await onRegister({ data: documentOf() }, async (reg) => {
    const { page } = reg;
    await page.locator('#aboutBtn').click();
    await page.locator('#about').waitFor();
    assert.equal(await onScreen(page, '#aboutX'), true);
    assert.equal(await onScreen(page, '#firstRun'), false);
    await page.mouse.click(5, 890);
    assert.equal(await onScreen(page, '#about'), true, 'the backdrop does not close it');
    await page.keyboard.press('Escape');
    assert.equal(await onScreen(page, '#about'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'aboutBtn');
  });
});

test('a message hides after 5 s, and a newer one replaces it and starts its time again', async () => {
  await onRegister({ data: documentOf({ products: [product('a', 'קפה', 8)] }), clock: new Date('2024-03-05T10:00:00') }, async (reg) => {
    const { page } = reg;
    await page.clock.pauseAt(new Date('2024-03-05T10:00:10'));
    // A code that no product has: typed on the sales screen, it is answered with a message.
    await page.keyboard.type('x1\n');
    assert.equal(await reg.toast(), 'לא נמצא מוצר עם הקוד x1');
    await page.clock.runFor(4000);
    await page.keyboard.type('x2\n');
    await page.clock.runFor(4000);
    assert.equal(await reg.toast(), 'לא נמצא מוצר עם הקוד x2', 'the second message restarted the time');
    await page.clock.runFor(1100);
    assert.equal(await reg.toast(), null);
  });
});

test('the program is told every 5 s that the window is open', async () => {
  await onRegister({ data: documentOf(), clock: new Date('2024-03-05T10:00:00') }, async (reg) => {
    const { page } = reg;
    const pings = [];
    page.on('request', (r) => { if (new URL(r.url()).pathname === '/alive') pings.push(r); });
    await page.clock.runFor(15100);
    await waitFor(() => pings.length >= 3);
    assert.equal(pings[0].method(), 'GET');
    assert.equal(pings[0].headers()['x-token'], undefined, 'the ping carries no token');
  });
});

test('failed calls show their messages: the state call and a save', async () => {
  // The state call finds no program.
  const noState = { url: '**/api/state', handler: (r) => r.abort('connectionrefused') };
  await onRegister({ data: documentOf(), route: noState, allow: [/^request GET \/api\/state: net::ERR_CONNECTION_REFUSED$/] }, async (reg) => {
    await reg.page.locator('#toast.bad').waitFor();
    assert.equal(await reg.toast(), 'התוכנה לא עונה. אולי היא נסגרה? פתחו אותה שוב.');
    assert.equal(await reg.page.locator('#freeT').isVisible(), true, 'the page keeps working on an empty register');
  });

  // A "data.json" that is a folder cannot be replaced: the save fails, and says so.
  const dirs = homeWith({ data: undefined });
  fs.mkdirSync(path.join(dirs.config, 'DralenPlim', 'data.json'));
  await onRegister({ dirs, allow: [refusal('POST /api/data', 400, 'השמירה לא הצליחה')] }, async (reg) => {
    await reg.page.locator('#freeT').click();
    for (const k of ['1', '2']) await reg.page.keyboard.press(k);
    await reg.page.keyboard.press('Enter');
    await reg.page.locator('[data-m="card"]').click();
    await reg.page.locator('#toast.bad').waitFor();
    assert.match(await reg.toast(), /^השמירה לא הצליחה: התוכנה לא הצליחה לשמור את השינויים בקובץ\./);
    assert.equal(await reg.page.locator('#unsaved').innerText(), '⚠️ לא נשמר — מנסים שוב');
    assert.equal(await reg.page.locator('#last .lrow').count(), 1, 'the sale stays on screen');
  });
});

test('the update check and the announcement bar, against the maker\'s site', async () => {
  const site = await startSite({
    [VERSION_PATH]: json({ version: '1.2.0', url: 'https://dl.example/plim.exe', notes: 'תיקונים' }),
    [ADS_PATH]: json({ ads: [
      { id: 'a', title: 'יריד <b>', text: 'בשבת הקרובה', link: 'https://fair.example/', label: 'לפרטים נוספים' },
      { id: 'b', text: 'רק טקסט' },
    ] }),
  });
  try {
    await onRegister({ data: documentOf(), bin: 'plim-localsite', clock: new Date('2024-03-05T10:00:00') }, async (reg) => {
      const { page } = reg;
      assert.equal(await onScreen(page, '#news'), false, 'nothing before the quiet check');
      await page.clock.runFor(1600);
      await page.locator('#news').waitFor();
      assert.equal(await reg.toast(), 'יש גרסה חדשה של התוכנה (1.2.0). העבודות השמורות יישארו.');
      assert.equal(await page.locator('#news p').innerText(), 'יריד <b> בשבת הקרובה');
      await reg.shot('news-bar');

      await page.locator('#news .btn').click();
      await waitFor(() => reg.plim.calls('xdg-open').some((c) => c.args.includes('https://fair.example/')));
      await page.locator('#toastBtns .btn').click();
      await waitFor(() => reg.plim.calls('xdg-open').some((c) => c.args.includes('https://dl.example/plim.exe')));

      // Closing shows the next one (text and close button only), then hides the bar.
      await page.locator('#news [data-ad-close]').click();
      assert.equal(await page.locator('#news p').innerText(), 'רק טקסט');
      assert.equal(await page.locator('#news .btn').count(), 0);
      await page.locator('#news [data-ad-close]').click();
      assert.equal(await onScreen(page, '#news'), false);
      const prefs = path.join(reg.plim.configDir, 'prefs.json');
      await waitFor(() => Object.keys(JSON.parse(fs.readFileSync(prefs, 'utf8')).seen ?? {}).length === 2);

      // A visible check, twice: one result, one download button.
      await page.locator('#updTop').click();
      await page.locator('#updBtn').click();
      await waitFor(async () => (await page.locator('#updText').innerText()).startsWith('יש גרסה חדשה'));
      assert.equal(await page.locator('#updText').innerText(), 'יש גרסה חדשה: 1.2.0. תיקונים\n⬇ להורדת הגרסה החדשה');
      assert.equal(await page.locator('#updText .btn').count(), 1);
      assert.deepEqual(reg.errors, []);
    });
  } finally {
    await site.close();
  }
});
