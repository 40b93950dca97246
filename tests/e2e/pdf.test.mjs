// "/api/pdf" with a stand-in headless browser: the switches it gets, the size test, the names the
// file may take, and the runs kept apart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { startPlim, waitFor } from './lib/harness.mjs';
import { makePdfHome, pdfSwitches, NEEDS_EDGE, PDF_FAILED, BAD_BODY } from './lib/pdf_stub.mjs';

let plim;
let stub;

before(async () => {
  stub = makePdfHome();
  plim = await startPlim({ dirs: stub.dirs });
});
after(() => plim.stop());

const report = { data: { products: [], sales: [], settings: {} }, from: '2024-03-05', to: '2024-03-05', list: true };
const pdfRuns = () => plim.calls('chromium').filter((c) => c.args.some((a) => a.startsWith('--print-to-pdf=')));
const outputFiles = () => (fs.existsSync(plim.outputDir) ? fs.readdirSync(plim.outputDir).sort() : []);
const opened = () => plim.calls('xdg-open').map((c) => c.args[0]);

function clearOutput() {
  fs.rmSync(plim.outputDir, { recursive: true, force: true });
}

test('saves the PDF under the cleaned name, opens it and replies with its path', async () => {
  clearOutput();
  stub.setPlan({ bytes: 1000 });
  const runsBefore = pdfRuns().length;
  const res = await plim.api('/api/pdf', { name: 'מכירות 5.3.2024', data: report, parts: [] });
  assert.equal(res.status, 200, res.body);
  const want = path.join(plim.outputDir, 'מכירות 5.3.2024.pdf');
  assert.deepEqual(res.json, { path: want });
  assert.equal(fs.statSync(want).size, 1000);
  assert.deepEqual(outputFiles(), ['מכירות 5.3.2024.pdf']);
  await waitFor(() => opened().includes(want));

  const runs = pdfRuns();
  assert.equal(runs.length, runsBefore + 1);
  const run = runs.at(-1);
  const page = run.args.find((a) => a.startsWith('http://'));
  assert.match(page, /^http:\/\/127\.0\.0\.1:47938\/kit\?job=[0-9a-f]{20}$/);
  assert.deepEqual(run.args, pdfSwitches(plim, `${want}.part.pdf`, page));
  assert.equal(run.finalTaken, false, 'the final name holds nothing while the browser works');

  // The job stays readable after the run, and it is the report that was sent.
  const kit = await plim.request({ path: new URL(page).pathname + new URL(page).search });
  assert.equal(kit.status, 200);
  assert.ok(kit.body.includes(JSON.stringify(report)));
});

test('a second PDF of the same name takes the next free name; an empty name the title', async () => {
  clearOutput();
  stub.setPlan({ bytes: 600 });
  const cases = [
    { name: 'דוח', want: 'דוח.pdf' },
    { name: 'דוח', want: 'דוח (2).pdf' },
    { name: ' <>:? ', want: 'Tavrelo.pdf' },
    { name: undefined, want: 'Tavrelo (2).pdf' },
  ];
  for (const c of cases) {
    const res = await plim.api('/api/pdf', { name: c.name, data: report, parts: [] });
    assert.equal(res.status, 200, res.body);
    assert.equal(res.json.path, path.join(plim.outputDir, c.want), JSON.stringify(c));
  }
  assert.deepEqual(outputFiles(), ['Tavrelo (2).pdf', 'Tavrelo.pdf', 'דוח (2).pdf', 'דוח.pdf']);
});

test('the file alone decides: 499 bytes fail and leave nothing, 500 bytes succeed', async () => {
  clearOutput();
  stub.setPlan({ bytes: 499 });
  const failed = await plim.api('/api/pdf', { name: 'גודל', data: report, parts: [] });
  assert.equal(failed.status, 400);
  assert.deepEqual(failed.json, { error: PDF_FAILED });
  assert.deepEqual(outputFiles(), []);

  stub.setPlan({ bytes: 0 });
  assert.deepEqual((await plim.api('/api/pdf', { name: 'גודל', data: report })).json, { error: PDF_FAILED });
  assert.deepEqual(outputFiles(), []);

  stub.setPlan({ bytes: 500 });
  const saved = await plim.api('/api/pdf', { name: 'גודל', data: report, parts: [] });
  assert.equal(saved.status, 200, saved.body);
  assert.equal(saved.json.path, path.join(plim.outputDir, 'גודל.pdf'));
  assert.deepEqual(outputFiles(), ['גודל.pdf']);
});

test('a temporary file left by an earlier run is never taken for the new PDF', async () => {
  // A run cut off when the program quit leaves its ".part.pdf" behind; the next PDF of that name
  // whose browser writes nothing must fail rather than hand out the old report.
  clearOutput();
  fs.mkdirSync(plim.outputDir, { recursive: true });
  const stale = path.join(plim.outputDir, 'ישן.pdf.part.pdf');
  fs.writeFileSync(stale, Buffer.alloc(2000, 'o'));
  stub.setPlan({ noFile: true });
  const res = await plim.api('/api/pdf', { name: 'ישן', data: report, parts: [] });
  assert.equal(res.status, 400, res.body);
  assert.deepEqual(res.json, { error: PDF_FAILED });
  assert.deepEqual(outputFiles(), []);
});

test('a file that another program puts under the chosen name meanwhile is never replaced', async () => {
  clearOutput();
  stub.setPlan({ bytes: 800, takeFinal: true });
  const res = await plim.api('/api/pdf', { name: 'תפוס', data: report, parts: [] });
  assert.equal(res.status, 200, res.body);
  assert.equal(res.json.path, path.join(plim.outputDir, 'תפוס (2).pdf'));
  assert.equal(fs.readFileSync(path.join(plim.outputDir, 'תפוס.pdf'), 'utf8'), 'another program');
  assert.equal(fs.statSync(res.json.path).size, 800);
  assert.deepEqual(outputFiles(), ['תפוס (2).pdf', 'תפוס.pdf']);
});

test('two overlapping PDFs of one name run one after the other and both keep their file', async () => {
  clearOutput();
  stub.setPlan({ bytes: 700, sleepMs: 1500 });
  const runsBefore = pdfRuns().length;
  const body = { name: 'יחד', data: report, parts: [] };
  const [a, b] = await Promise.all([plim.api('/api/pdf', body), plim.api('/api/pdf', body)]);
  assert.equal(a.status, 200, a.body);
  assert.equal(b.status, 200, b.body);
  assert.deepEqual([a.json.path, b.json.path].sort(), [
    path.join(plim.outputDir, 'יחד (2).pdf'),
    path.join(plim.outputDir, 'יחד.pdf'),
  ]);
  const [first, second] = pdfRuns().slice(runsBefore).sort((x, y) => x.start - y.start);
  assert.ok(second.start >= first.end, `runs overlap: ${JSON.stringify([first, second])}`);
});

test('a body that is not the request record is refused before any browser starts', async () => {
  const runsBefore = pdfRuns().length;
  for (const body of ['[]', '', '{"name":5}', '{"parts":"a"}', '{"data":']) {
    const res = await plim.api('/api/pdf', body, { method: 'POST' });
    assert.equal(res.status, 400, body);
    assert.deepEqual(res.json, { error: BAD_BODY }, body);
  }
  assert.equal(pdfRuns().length, runsBefore);
});

test('without a browser the reply asks for Edge and no file is left', async () => {
  clearOutput();
  stub.removeBrowser();
  const res = await plim.api('/api/pdf', { name: 'בלי', data: report, parts: [] });
  assert.equal(res.status, 400);
  assert.deepEqual(res.json, { error: NEEDS_EDGE });
  assert.deepEqual(outputFiles(), []);
});
