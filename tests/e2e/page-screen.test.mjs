// The sales screen of a full stall on the screens sellers have: what must stay in the window,
// what must not cover what, and what must not be cut. Checked with boxes, and left as screenshots.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { onRegister, closeBrowser } from './lib/page.mjs';
import { SCREENS, stallHome } from './lib/stall.mjs';
import { axeFindings } from './lib/axe.mjs';

after(closeBrowser);

const AT = new Date(2024, 2, 5, 11, 0).getTime();

// The boxes of the page as the seller sees it: the window, the controls that show, the signature,
// the sale's confirmation and the message strip.
function measure() {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, what: el.id || el.textContent.trim().slice(0, 24) };
  };
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const sig = document.querySelector('.sig a');
  const controls = [...document.querySelectorAll('button, input, select, textarea, a[href]')]
    .filter((el) => shown(el) && !sig.contains(el) && !el.closest('#toast'))
    .map(box);
  const one = (sel) => { const el = document.querySelector(sel); return el && shown(el) ? box(el) : null; };
  const cut = (sel) => [...document.querySelectorAll(sel)].filter((el) => el.scrollWidth > el.clientWidth).map((el) => el.textContent);
  return {
    window: { width: innerWidth, height: innerHeight, scrolls: document.documentElement.scrollHeight > innerHeight },
    controls, sig: box(sig), sold: one('#sold'),
    tot: one('#tot'), cash: one('[data-m="cash"]'), card: one('[data-m="card"]'),
    cutSums: cut('.ciS, .lrow .ls, #tot'),
    items: (() => { const el = document.getElementById('items'); return { scrolls: el.scrollHeight > el.clientHeight }; })(),
    waitTops: [...new Set([...document.querySelectorAll('.wchip')].map((el) => el.offsetTop))],
    untitled: [...document.querySelectorAll('.tile:not(.free), .ciN, .lrow .li')]
      .filter((el) => el.title === '' || !el.textContent.includes(el.title.slice(0, 10)))
      .map((el) => el.textContent),
  };
}

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const inside = (b, w) => b.left >= 0 && b.top >= 0 && b.right <= w.width && b.bottom <= w.height;

function checkScreen(m, where) {
  for (const k of ['tot', 'cash', 'card']) {
    assert.ok(m[k] && inside(m[k], m.window), `${where}: ${k} lies inside the window: ${JSON.stringify(m[k])}`);
  }
  assert.equal(m.window.scrolls, false, `${where}: the page does not scroll; its parts do`);
  // The message strip may lie over tiles, but its text lets taps through (checked below).
  for (const [name, cover] of [['signature', m.sig], ['sale message', m.sold]]) {
    if (!cover) continue;
    const hit = m.controls.filter((c) => overlap(c, cover)).map((c) => c.what);
    assert.deepEqual(hit, [], `${where}: no control under the ${name}`);
  }
  assert.deepEqual(m.cutSums, [], `${where}: no sum is cut`);
  assert.deepEqual(m.untitled, [], `${where}: every name that may be cut carries the whole of it as a title`);
}

for (const screen of SCREENS) {
  const size = `${screen.viewport.width}×${screen.viewport.height}`;
  test(`a full stall at ${size}: the total and payment in sight, nothing covered, nothing cut`, async () => {
    await onRegister({ dirs: stallHome(AT), size: screen.viewport, scale: screen.deviceScaleFactor, clock: AT }, async (reg) => {
      const { page } = reg;
      await page.locator('#items .ci').nth(11).waitFor();
      // The message that the open cart came back shows over the tiles: a tap there reaches them.
      const strip = await page.locator('#toast').boundingBox();
      const under = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).closest('.tile, #toast')?.className ?? '',
        [strip.x + 12, strip.y + strip.height / 2]);
      assert.notEqual(under, 'toast', `${size}: the message's text lets a tap through`);

      let m = await page.evaluate(measure);
      checkScreen(m, `${size}, 12 lines and 8 waiting`);
      assert.equal(m.items.scrolls, true, `${size}: the cart lines scroll inside the column`);
      assert.equal(m.waitTops.length, 1, `${size}: the waiting carts stand on one strip`);
      await reg.shot('screen-cart');
      assert.deepEqual(await axeFindings(page), [], `${size}: the sales screen with a cart`);

      // A sale by card: its confirmation stands in the cart, and covers nothing.
      await page.locator('[data-m="card"]').click();
      await page.locator('#sold').waitFor();
      assert.equal(await page.locator('#sold').innerText(), '✓ מכירה של 17,934.40 ₪ (אשראי)');
      m = await page.evaluate(measure);
      checkScreen(m, `${size}, after a sale`);
      await reg.shot('screen-sold');
      assert.deepEqual(reg.errors, []);
    });
  });
}

test('the other panes of a full stall at 1024×768: the signature covers no control, no name is cut without a title', async () => {
  await onRegister({ dirs: stallHome(AT), size: SCREENS[0].viewport, clock: AT }, async (reg) => {
    const { page } = reg;
    for (const pane of ['pr', 'rep', 'set']) {
      await reg.tab(pane);
      const m = await page.evaluate(measure);
      const hit = m.controls.filter((c) => overlap(c, m.sig)).map((c) => c.what);
      assert.deepEqual(hit, [], `${pane}: no control under the signature`);
      await reg.shot(`screen-${pane}`);
    }
    await reg.tab('pr');
    const names = await page.locator('#prods [data-k="name"]').evaluateAll((els) => els.map((el) => [el.value, el.title]));
    assert.ok(names.every(([v, t]) => v === t), 'each name field carries the whole name as its title');
  });
});
