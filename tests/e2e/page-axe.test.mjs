// An accessibility checker that no one here wrote (axe-core) over every pane and dialog of a full
// stall: no critical or serious finding anywhere.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { onRegister, closeBrowser, homeWith } from './lib/page.mjs';
import { stallHome } from './lib/stall.mjs';
import { axeFindings } from './lib/axe.mjs';

after(closeBrowser);

const AT = new Date(2024, 2, 5, 11, 0).getTime();

test('the first start: the terms over an empty register', async () => {
  await onRegister({ dirs: homeWith({ accepted: false }), clock: AT }, async (reg) => {
    await reg.page.locator('#about').waitFor();
    assert.deepEqual(await axeFindings(reg.page), []);
  });
});

test('every pane and dialog of a full stall', async () => {
  await onRegister({ dirs: stallHome(AT), clock: AT }, async (reg) => {
    const { page } = reg;
    const dialog = async (name, openIt, id) => {
      await openIt();
      await page.locator(`#${id}`).waitFor();
      assert.deepEqual(await axeFindings(page), [], name);
      await reg.shot(`axe-${id}`);
      await page.keyboard.press('Escape');
      await page.locator(`#${id}`).waitFor({ state: 'hidden' });
    };
    await page.locator('#items .ci').first().waitFor();
    await dialog('cash', () => page.locator('[data-m="cash"]').click(), 'cashDlg');
    await dialog('discount keypad', () => page.locator('#discBtn').click(), 'padDlg');
    await dialog('void', () => page.locator('#last [data-v]').first().click(), 'askDlg');
    await dialog('backup', () => page.locator('#bkBtn').click(), 'bkDlg');
    await dialog('day closing with a count', async () => {
      await page.locator('#zBtn').click();
      await page.locator('#zCount').fill('100');
    }, 'zDlg');
    await dialog('about', () => page.locator('#aboutBtn').click(), 'about');
    for (const pane of ['pr', 'rep', 'set']) {
      await reg.tab(pane);
      assert.deepEqual(await axeFindings(page), [], pane);
    }
    assert.deepEqual(reg.errors, []);
  });
});

