// "/api/pdf" with the real headless Chromium: the sample stall's day report becomes a real PDF.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

import { startPlim } from './lib/harness.mjs';

// The register's own Core script, up to its day report.
const Core = createRequire(import.meta.url)('../../web/core_report.js');
const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
const pdfInfo = (file) => execFileSync('pdfinfo', [file], { encoding: 'utf8' });
// pdftotext gives right-to-left lines in reading order, wrapped in direction marks; blanks may
// differ from the source.
const squeeze = (s) => s.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]+/g, '');

let plim;
before(async () => {
  plim = await startPlim({ browser: 'chromium' });
});
after(() => plim.stop());

test('the day report of the sample stall is saved as a PDF that holds its title', { timeout: 300000 }, async () => {
  const day = Core.today();
  // The day closing leaves the list of sales out; the reports screen's PDF has it.
  const request = { data: Core.sample(), from: day, to: day, list: false };
  const { title } = Core.kitParts(request);
  const name = 'מכירות ' + Core.dShow(day);

  const first = await plim.api('/api/pdf', { name, data: request, parts: [] });
  assert.equal(first.status, 200, `${first.body}\n${plim.stderr.slice(-2000)}`);
  const file = path.join(plim.outputDir, `${name}.pdf`);
  assert.equal(first.json.path, file);
  const bytes = fs.readFileSync(file);
  assert.ok(bytes.length >= 500);
  assert.equal(bytes.subarray(0, 5).toString(), '%PDF-');
  const info = pdfInfo(file);
  assert.match(info, /^Pages:\s+1$/m, 'the day closing fits one page');
  assert.match(info, /^Page size:.*\(A4\)$/m);
  const text = pdfText(file);
  assert.ok(squeeze(text).includes(squeeze(title)), `no "${title}" in:\n${text}`);
  assert.ok(text.includes('דוכן לדוגמה'));
  assert.ok(!text.includes('כל המכירות'));

  const second = await plim.api('/api/pdf', { name, data: { ...request, list: true }, parts: [] });
  assert.equal(second.status, 200, second.body);
  assert.equal(second.json.path, path.join(plim.outputDir, `${name} (2).pdf`));
  assert.ok(pdfText(second.json.path).includes('כל המכירות'));
  assert.deepEqual(fs.readdirSync(plim.outputDir).sort(), [`${name} (2).pdf`, `${name}.pdf`]);
  assert.equal(plim.proc.exitCode, null);
});

test('a receipt on a 58 mm roll is one page of the roll\'s width, as long as the receipt', { timeout: 300000 }, async () => {
  const items = Array.from({ length: 12 }, (_, i) => ({ p: '', name: `פריט ${i + 1}`, price: 5, qty: 1 }));
  const sale = { id: 's', no: 7, ts: Date.now(), items, total: 60, method: 'cash', given: 100 };
  const name = 'קבלה 7';
  const res = await plim.api('/api/pdf', { name, data: { sale, settings: { name: 'דוכן', paper: '58' } }, parts: ['receipt'] });
  assert.equal(res.status, 200, res.body);
  const info = pdfInfo(res.json.path);
  assert.match(info, /^Pages:\s+1$/m);
  const [, w, h] = info.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m).map(Number);
  assert.ok(Math.abs(w - 58 * 72 / 25.4) < 2, `width ${w} pts`);
  assert.ok(h > 100 * 72 / 25.4 && h < 250 * 72 / 25.4, `height ${h} pts`);
  const text = squeeze(pdfText(res.json.path));
  for (const want of ['קבלהמס׳7', 'פריט12', 'עודף']) assert.ok(text.includes(squeeze(want)), `${want} in ${text}`);
});
