// Faults on the disk: a configuration folder that turns read-only, a full disk, a "data.json" that
// is a folder, an output folder that is a file, and single write, fsync and rename calls that fail.
// Each save answers its message, the previous file stays whole, the server goes on serving, and
// the next save after the fault succeeds.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { makeHome, startPlim } from './lib/harness.mjs';
import { faultEnv } from './lib/faults.mjs';
import { makePdfHome, PDF_FAILED } from './lib/pdf_stub.mjs';
import { SAVE_FAILED, withPlim } from './lib/store.mjs';

const DOCX_FAILED = 'שמירת קובץ ה-Word לא הצליחה';
// The small file systems need a mount namespace, which only root may make.
const noMounts = spawnSync('/usr/bin/unshare', ['-m', '/bin/true']).status !== 0 && 'needs a mount namespace (root)';
const doc = { name: 'x', doc: { title: 't', blocks: [{ t: 'p', runs: [{ text: 'שלום' }] }] } };

async function assertServing(plim) {
  assert.equal((await plim.api('/api/ping')).status, 200);
  assert.equal((await plim.api('/api/state')).status, 200);
}

async function assertRefused(res, message) {
  assert.equal(res.status, 400, res.body);
  if (message instanceof RegExp) assert.match(res.json.error, message);
  else assert.deepEqual(res.json, { error: message });
}

// The final names in a folder, leaving out temporary files.
const finals = (dir, ext) => (fs.existsSync(dir) ? fs.readdirSync(dir).filter((n) => n.endsWith(ext) && !n.includes('.part')) : []);

// An instance whose configuration and output folders are small file systems of their own, in a
// mount namespace of its own; the test reaches them through /proc/PID/root and remounts them
// from inside that namespace.
async function startOnSmallDisks() {
  const dirs = makeHome();
  const config = path.join(dirs.config, 'DralenPlim');
  const output = path.join(dirs.docs, 'Tavrelo');
  fs.mkdirSync(config, { recursive: true });
  fs.mkdirSync(output, { recursive: true });
  const mount = 'for d in "$0" "$1"; do /bin/mount -t tmpfs -o size=512k tmpfs "$d" || exit 1; done; exec "$2"';
  const plim = await startPlim({ dirs, wrap: ['/usr/bin/unshare', '-m', '--propagation', 'private', '/bin/sh', '-c', mount, config, output] });
  const inside = (p) => `/proc/${plim.proc.pid}/root${p}`;
  const remount = (dir, mode) => execFileSync('/usr/bin/nsenter', ['-t', String(plim.proc.pid), '-m', '/bin/mount', '-o', `remount,${mode}`, dir]);
  return { plim, config, output, inside, remount };
}

test('a configuration folder that turns read-only', { skip: noMounts }, async () => {
  const { plim, config, inside, remount } = await startOnSmallDisks();
  try {
    assert.equal((await plim.api('/api/data', '{"n":1}')).status, 200);
    assert.equal((await plim.api('/api/draft', '{"d":1}')).status, 200);
    remount(config, 'ro');
    await assertRefused(await plim.api('/api/data', '{"n":2}'), SAVE_FAILED);
    await assertRefused(await plim.api('/api/draft', '{"d":2}'), SAVE_FAILED);
    await assertRefused(await plim.api('/api/accept', {}), /prefs\.json.*Read-only file system/);
    assert.equal(fs.readFileSync(inside(path.join(config, 'data.json')), 'utf8'), '{"n":1}');
    assert.equal(fs.readFileSync(inside(path.join(config, 'draft.json')), 'utf8'), '{"d":1}');
    await assertServing(plim);
    assert.deepEqual((await plim.api('/api/state')).json.data, { n: 1 });

    remount(config, 'rw');
    assert.equal((await plim.api('/api/data', '{"n":3}')).status, 200);
    assert.equal((await plim.api('/api/accept', {})).status, 200);
    assert.equal(fs.readFileSync(inside(path.join(config, 'data.json')), 'utf8'), '{"n":3}');
  } finally {
    await plim.stop();
  }
});

test('a full disk under the configuration and the output folder', { skip: noMounts }, async () => {
  const { plim, config, output, inside } = await startOnSmallDisks();
  const fill = (dir) => {
    try { fs.writeFileSync(inside(path.join(dir, 'filler')), Buffer.alloc(1 << 20)); } catch (e) { assert.equal(e.code, 'ENOSPC'); }
  };
  try {
    const first = JSON.stringify({ n: 1, pad: 'a'.repeat(20000) });
    assert.equal((await plim.api('/api/data', first)).status, 200);
    fill(config);
    fill(output);
    await assertRefused(await plim.api('/api/data', JSON.stringify({ n: 2, pad: 'b'.repeat(20000) })), SAVE_FAILED);
    await assertRefused(await plim.api('/api/backupfile', { name: 'b', data: { pad: 'c'.repeat(20000) } }), SAVE_FAILED);
    await assertRefused(await plim.api('/api/csv', { name: 'c', text: 'd'.repeat(20000) }), SAVE_FAILED);
    await assertRefused(await plim.api('/api/docx', doc), DOCX_FAILED);
    assert.equal(fs.readFileSync(inside(path.join(config, 'data.json')), 'utf8'), first);
    assert.deepEqual(fs.readdirSync(inside(output)), ['filler'], 'no file, whole or half, in the output folder');
    await assertServing(plim);

    fs.rmSync(inside(path.join(config, 'filler')));
    fs.rmSync(inside(path.join(output, 'filler')));
    assert.equal((await plim.api('/api/data', '{"n":3}')).status, 200);
    const saved = await plim.api('/api/backupfile', { name: 'b', data: { n: 3 } });
    assert.equal(saved.status, 200);
    assert.equal(fs.readFileSync(inside(saved.json.path), 'utf8'), '{"n":3}');
  } finally {
    await plim.stop();
  }
});

test('a data.json that is a folder is left alone, and a save after it is gone succeeds', () =>
  withPlim({}, async (plim) => {
    const data = path.join(plim.configDir, 'data.json');
    fs.mkdirSync(data, { recursive: true });
    fs.writeFileSync(path.join(data, 'inside'), 'kept');
    await assertRefused(await plim.api('/api/data', '{"n":1}'), SAVE_FAILED);
    assert.equal(fs.readFileSync(path.join(data, 'inside'), 'utf8'), 'kept');
    assert.equal((await plim.api('/api/state')).json.data, null);
    await assertServing(plim);
    fs.rmSync(data, { recursive: true });
    assert.equal((await plim.api('/api/data', '{"n":2}')).status, 200);
    assert.equal(fs.readFileSync(data, 'utf8'), '{"n":2}');
  }));

test('an output folder that is a file fails every save for the user, and is left alone', async () => {
  const stub = makePdfHome();
  const report = { data: { products: [], sales: [], settings: {} }, from: '2024-03-05', to: '2024-03-05', list: true };
  await withPlim({ dirs: stub.dirs }, async (plim) => {
    fs.mkdirSync(path.dirname(plim.outputDir), { recursive: true });
    fs.writeFileSync(plim.outputDir, 'a file of the user');
    await assertRefused(await plim.api('/api/backupfile', { name: 'b', data: {} }), SAVE_FAILED);
    await assertRefused(await plim.api('/api/csv', { name: 'c', text: 'x' }), SAVE_FAILED);
    await assertRefused(await plim.api('/api/docx', doc), DOCX_FAILED);
    await assertRefused(await plim.api('/api/pdf', { name: 'p', data: report, parts: [] }), PDF_FAILED);
    assert.equal(fs.readFileSync(plim.outputDir, 'utf8'), 'a file of the user');
    await assertServing(plim);
    fs.rmSync(plim.outputDir);
    assert.equal((await plim.api('/api/backupfile', { name: 'b', data: {} })).status, 200);
    assert.equal((await plim.api('/api/pdf', { name: 'p', data: report, parts: [] })).status, 200);
  });
});

// One call fails once: the second save of each row. The first shows the state to keep, the third
// that the fault has cleared.
const ONE_CALL_FAILS = [
  { call: 'write', path: 'data.json.tmp', route: '/api/data', message: SAVE_FAILED, kept: 'data.json' },
  { call: 'fsync', path: 'data.json.tmp', route: '/api/data', message: SAVE_FAILED, kept: 'data.json' },
  { call: 'rename', path: 'data.json', route: '/api/data', message: SAVE_FAILED, kept: 'data.json' },
  { call: 'fsync', path: 'draft.json', route: '/api/draft', message: SAVE_FAILED, kept: 'draft.json' },
  { call: 'rename', path: 'prefs.json', route: '/api/adseen', message: /^rename .*prefs\.json\.tmp: Input\/output error$/, kept: 'prefs.json' },
  { call: 'write', path: '.plim', route: '/api/backupfile', message: SAVE_FAILED, ext: '.plim' },
  { call: 'rename', path: '.plim', route: '/api/backupfile', message: SAVE_FAILED, ext: '.plim' },
  { call: 'fsync', path: '.csv', route: '/api/csv', message: SAVE_FAILED, ext: '.csv' },
  { call: 'write', path: '.docx', route: '/api/docx', message: DOCX_FAILED, ext: '.docx' },
];

const bodyFor = (route, n) => ({
  '/api/data': `{"n":${n}}`,
  '/api/draft': `{"d":${n}}`,
  '/api/adseen': { id: `ad${n}` },
  '/api/backupfile': { name: 'b', data: { n } },
  '/api/csv': { name: 'c', text: `${n}` },
  '/api/docx': doc,
})[route];

test('one failing write, fsync or rename call', async (t) => {
  for (const row of ONE_CALL_FAILS) {
    await t.test(`${row.call} of ${row.path} in ${row.route}`, () =>
      withPlim({ dirs: makeHome(), env: faultEnv({ FAULT_CALL: row.call, FAULT_PATH: row.path, FAULT_AT: '2', FAULT_ERRNO: '5' }) }, async (plim) => {
        const keptFile = row.kept && path.join(plim.configDir, row.kept);
        assert.equal((await plim.api(row.route, bodyFor(row.route, 1))).status, 200);
        const before = keptFile && fs.readFileSync(keptFile, 'utf8');
        await assertRefused(await plim.api(row.route, bodyFor(row.route, 2)), row.message);
        if (keptFile) assert.equal(fs.readFileSync(keptFile, 'utf8'), before);
        if (row.ext) assert.equal(finals(plim.outputDir, row.ext).length, 1, 'no file under a new final name');
        await assertServing(plim);
        assert.equal((await plim.api(row.route, bodyFor(row.route, 3))).status, 200);
        if (keptFile) assert.notEqual(fs.readFileSync(keptFile, 'utf8'), before);
        if (row.ext) assert.equal(finals(plim.outputDir, row.ext).length, 2);
      }));
  }
});

test('the PDF\'s final rename fails: the system\'s own words, the temporary file kept', async () => {
  const stub = makePdfHome();
  const report = { data: { products: [], sales: [], settings: {} }, from: '2024-03-05', to: '2024-03-05', list: true };
  const env = faultEnv({ FAULT_CALL: 'rename', FAULT_PATH: '.part.pdf', FAULT_AT: '1', FAULT_ERRNO: '5' });
  await withPlim({ dirs: stub.dirs, env }, async (plim) => {
    const res = await plim.api('/api/pdf', { name: 'p', data: report, parts: [] });
    await assertRefused(res, /^(rename|link) .*p\.pdf\.part\.pdf: Input\/output error$/);
    assert.deepEqual(fs.readdirSync(plim.outputDir), ['p.pdf.part.pdf']);
    await assertServing(plim);
    const next = await plim.api('/api/pdf', { name: 'p', data: report, parts: [] });
    assert.equal(next.status, 200, next.body);
    assert.equal(fs.statSync(next.json.path).size, 1000);
  });
});
