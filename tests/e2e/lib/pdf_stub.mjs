// A stand-in browser for the PDF route whose behaviour a test changes between requests.
//
// It records each start in the harness's call log (so plim.calls('chromium') sees it), with the
// times the run began and ended and whether the final PDF name was already taken when it began.
// Asked to print, it follows the plan file: wait `sleepMs`, write `bytes` bytes to the temporary
// path (nothing at all with `noFile`, as a browser that fails), and with `takeFinal` first put a
// file of another program under the final name.
import fs from 'node:fs';
import path from 'node:path';

import { makeHome } from './harness.mjs';

function stubSource(log, planFile) {
  return `#!${process.execPath}
const fs = require('node:fs');
const args = process.argv.slice(2);
const plan = fs.existsSync(${JSON.stringify(planFile)}) ? JSON.parse(fs.readFileSync(${JSON.stringify(planFile)}, 'utf8')) : {};
const pdf = args.find((a) => a.startsWith('--print-to-pdf='));
const record = { program: 'chromium', args, start: Date.now() };
if (pdf) {
  const part = pdf.slice('--print-to-pdf='.length);
  const final = part.replace(/\\.part\\.pdf$/, '');
  record.finalTaken = fs.existsSync(final);
  if (plan.takeFinal) fs.writeFileSync(final, 'another program');
  if (plan.sleepMs) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, plan.sleepMs);
  const size = plan.bytes ?? 1000;
  const head = Buffer.from('%PDF-1.4\\n');
  if (!plan.noFile) fs.writeFileSync(part, Buffer.concat([head, Buffer.alloc(Math.max(0, size - head.length), 32)]).subarray(0, size));
}
record.end = Date.now();
fs.appendFileSync(${JSON.stringify(log)}, JSON.stringify(record) + '\\n');
`;
}

// A temporary home whose browser is the plan-driven stub. Returns the harness's dirs plus
// setPlan(plan) and removeBrowser().
export function makePdfHome() {
  const dirs = makeHome({ browser: 'none' });
  const planFile = path.join(dirs.root, 'pdf-plan.json');
  const browser = path.join(dirs.bin, 'chromium');
  fs.writeFileSync(browser, stubSource(dirs.log, planFile), { mode: 0o755 });
  return {
    dirs,
    setPlan(plan) {
      fs.writeFileSync(planFile, JSON.stringify(plan));
    },
    removeBrowser() {
      fs.rmSync(browser);
    },
  };
}

// The switches every headless PDF run gets, in their order, for a temporary path and a page.
export function pdfSwitches(plim, part, page) {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return [
    '--headless=new',
    '--disable-gpu',
    '--no-first-run',
    '--no-pdf-header-footer',
    `--user-data-dir=${path.join(plim.dirs.cache, 'DralenPlim', 'print')}`,
    '--run-all-compositor-stages-before-draw',
    '--virtual-time-budget=8000',
    `--print-to-pdf=${part}`,
    page,
    ...(root ? ['--no-sandbox'] : []),
  ];
}

export const NEEDS_EDGE =
  'לשמירה כ-PDF צריך את הדפדפן Edge שמגיע עם ווינדוס. אפשר להשתמש ב"הדפסה" ולבחור שם "Microsoft Print to PDF".';
export const PDF_FAILED = 'שמירת ה-PDF לא הצליחה. אפשר להשתמש ב"הדפסה" ולבחור שם "Microsoft Print to PDF".';
export const BAD_BODY = 'המידע שנשלח לא תקין';
