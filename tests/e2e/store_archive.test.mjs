// The archive folder of old months through the real executable: listing, reading and writing a
// month's file, and what a request can never reach.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { OPENERS_SKIP, nativePath, waitFor } from './lib/harness.mjs';
import { BAD_BODY, NOT_FOUND, SAVE_FAILED, entries, withPlim } from './lib/store.mjs';

const folderOf = (plim) => path.join(plim.outputDir, 'ארכיון');
const fileOf = (plim, month) => path.join(folderOf(plim), `מכירות ${month}.plim`);

test('a month is written whole under its name, read back as stored, and listed oldest first', () =>
  withPlim({}, async (plim) => {
    assert.deepEqual((await plim.api('/api/archives')).json, [], 'an empty archive');
    assert.deepEqual(entries(plim.outputDir), [], 'no folder until a month is written');
    const data = '{"products": [], "sales": [{"id": "a", "note": "<&>"}], "settings": {"n": 1.50}}';
    const written = await plim.api('/api/archivewrite', `{"month": "2024-03", "data": ${data}}`);
    assert.equal(written.status, 200, written.body);
    assert.deepEqual(written.json, { path: nativePath(fileOf(plim, '2024-03')) });
    assert.equal(fs.readFileSync(fileOf(plim, '2024-03'), 'utf8'), data, 'byte for byte');

    // Written again: replaced, never a second file.
    const again = '{"products":[],"sales":[{"id":"a"},{"id":"b"}],"settings":{}}';
    assert.equal((await plim.api('/api/archivewrite', `{"month":"2024-03","data":${again}}`)).status, 200);
    assert.equal((await plim.api('/api/archivewrite', '{"month":"2023-12","data":{"sales":[]}}')).status, 200);
    // Names that are no month's file stay out of the list.
    for (const other of ['מכירות 2024-13.plim', 'מכירות 2024-03.plim.tmp', 'גיבוי קופה.plim', 'מכירות 2024-3.plim']) {
      fs.writeFileSync(path.join(folderOf(plim), other), '{}');
    }
    assert.deepEqual(entries(folderOf(plim)).filter((n) => n.includes('2024-03') && n.endsWith('.plim')), ['מכירות 2024-03.plim']);
    const list = (await plim.api('/api/archives')).json;
    assert.deepEqual(list, [
      { month: '2023-12', size: '{"sales":[]}'.length },
      { month: '2024-03', size: again.length },
    ]);

    const read = await plim.api('/api/archiveread', { month: '2024-03' });
    assert.equal(read.status, 200);
    assert.deepEqual(read.json, JSON.parse(again));
    const escaped = await plim.api('/api/archivewrite', { month: '2024-04', data: { s: '<b>' } });
    assert.equal(escaped.status, 200);
    assert.equal((await plim.api('/api/archiveread', { month: '2024-04' })).body, '{"s":"\\u003cb\\u003e"}\n');
  }));

test('bad requests: no file outside the folder, no month replaced by anything but a document', () =>
  withPlim({}, async (plim) => {
    await plim.api('/api/archivewrite', { month: '2024-01', data: { sales: [{ id: 'keep' }] } });
    const before = fs.readFileSync(fileOf(plim, '2024-01'), 'utf8');
    const writes = [
      '', 'null', '{"month": "2024-01"}', '{"month": "2024-01", "data": null}', '{"month": "2024-01", "data": [1]}',
      '{"month": "2024-01", "data": "x"}', '{"month": "2024-01", "data": {"sales": [', '{"month": 202401, "data": {}}',
      '{"month": "../2024-01", "data": {}}', '{"month": "2024-1", "data": {}}', '{"month": "2024-00", "data": {}}',
      '{"month": "2024-01/x", "data": {}}', '{"month": "2024-01\\u0000", "data": {}}', '{"data": {}}',
    ];
    for (const body of writes) {
      const r = await plim.api('/api/archivewrite', body);
      assert.deepEqual([r.status, r.json], [400, { error: BAD_BODY }], body);
    }
    assert.equal(fs.readFileSync(fileOf(plim, '2024-01'), 'utf8'), before);
    assert.deepEqual(entries(folderOf(plim)), ['מכירות 2024-01.plim']);
    assert.deepEqual(entries(plim.outputDir), ['ארכיון']);

    for (const body of ['', '{}', '{"month": "2024-02"}', '{"month": "../../x"}', '{"month": "2024-13"}', '[]']) {
      const r = await plim.api('/api/archiveread', body);
      assert.deepEqual([r.status, r.json], [400, { error: NOT_FOUND }], body);
    }
    fs.writeFileSync(fileOf(plim, '2024-02'), '{"broken": ');
    assert.deepEqual((await plim.api('/api/archiveread', { month: '2024-02' })).json, { error: NOT_FOUND });

    // The envelope as for every route: the token first.
    const refused = await plim.request({ method: 'POST', path: '/api/archivewrite', body: '{"month":"2024-05","data":{}}' });
    assert.equal(refused.status, 403);
    assert.equal(fs.existsSync(fileOf(plim, '2024-05')), false);
  }));

test('a month that cannot be written is refused and the file there stays whole', () =>
  withPlim({}, async (plim) => {
    await plim.api('/api/archivewrite', { month: '2024-01', data: { sales: [1] } });
    // A folder where the temporary file would go.
    fs.mkdirSync(fileOf(plim, '2024-01') + '.tmp');
    const r = await plim.api('/api/archivewrite', { month: '2024-01', data: { sales: [] } });
    assert.deepEqual([r.status, r.json], [400, { error: SAVE_FAILED }]);
    assert.equal(fs.readFileSync(fileOf(plim, '2024-01'), 'utf8'), '{"sales":[1]}');
  }));

test('the folder button opens the archive folder', { skip: OPENERS_SKIP }, () =>
  withPlim({}, async (plim) => {
    assert.equal((await plim.api('/api/archivefolder', {})).status, 200);
    await waitFor(() => plim.calls('xdg-open').length === 1);
    assert.deepEqual(plim.calls('xdg-open')[0].args, [nativePath(folderOf(plim))]);
    assert.ok(fs.statSync(folderOf(plim)).isDirectory());
  }));
