// JSON from outside that is odd but harmless: deep nesting, numbers out of range, bytes that are
// not UTF-8, in the site's files and in request records. Nothing crashes, a member that the record
// does not read never changes the answer, and one bad byte in a site file costs only that
// character.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { ADS_PATH, VERSION_PATH, body, json, news, withSite } from './lib/fakesite.mjs';
import { startPlim } from './lib/harness.mjs';

const BAD_BODY = 'המידע שנשלח לא תקין';
const nested = (levels) => '['.repeat(levels) + ']'.repeat(levels);
const REPLACEMENT = '\uFFFD';
// The texts here are ASCII but for '\xff', which goes out as that one byte: no UTF-8 at all.
const bytes = (text) => Buffer.from(text, 'latin1');

test('an announcement id nested 70,000 deep is shown; one of 1,000,000 levels leaves no announcements', async () => {
  const ads = (id) => body(`{"ads":[{"title":"x","id":${id}}]}`);
  await withSite({ [VERSION_PATH]: json({ version: '1.0.0' }), [ADS_PATH]: ads(nested(70000)) }, async (plim) => {
    const got = await news(plim);
    assert.equal(got.value.ads.length, 1);
    assert.equal(got.value.ads[0].id, nested(70000));
    assert.equal((await plim.api('/api/ping')).status, 200);
  });
  // Two million bytes: over the 1 MiB limit of a site file, and unfinished within it.
  await withSite({ [VERSION_PATH]: json({ version: '1.0.0' }), [ADS_PATH]: ads(nested(1000000)) }, async (plim) => {
    const got = await news(plim);
    assert.deepEqual(got.value, { latest: '1.0.0', url: 'http://127.0.0.1:8917/', newer: false, ads: [] });
  });
});

test('a byte that is not UTF-8 in a site file becomes U+FFFD and the rest of the file counts', async () => {
  const routes = {
    [VERSION_PATH]: body(bytes('{"version":"1.0.1","url":"https://dl.example/","notes":"new \xff things"}')),
    [ADS_PATH]: body(bytes('{"ads":[{"id":"a","title":"T\xff"},{"id":"b","text":"fine"}]}')),
  };
  await withSite(routes, async (plim) => {
    const got = (await news(plim)).value;
    assert.equal(got.error, undefined);
    assert.equal(got.notes, `new ${REPLACEMENT} things`);
    assert.equal(got.newer, true);
    assert.deepEqual(got.ads.map((a) => [a.id, a.title ?? a.text]), [['a', `T${REPLACEMENT}`], ['b', 'fine']]);
  });
});

test('members a record does not read never change the answer, however deep or odd', async () => {
  const plim = await startPlim({ browser: 'none' });
  try {
    const odd = [nested(70000), nested(1000000), '1e400', '"\xff"', '{"id":5}'];
    const records = [
      ['/api/adseen', '"id":"seen-1"', { ok: true }],
      ['/api/link', '"url":"https://x.example/"', { ok: true }],
      ['/api/backupread', '"day":"1999-01-01"', { error: 'לא נמצא' }],
    ];
    for (const [route, member, want] of records) {
      for (const value of odd) {
        for (const text of [`{"other":${value},${member}}`, `{${member},"other":${value}}`]) {
          const res = await plim.api(route, bytes(text));
          assert.deepEqual(res.json, want, `${route} ${text.slice(0, 40)}`);
        }
      }
    }
    const csv = await plim.api('/api/csv', `{"name":"n","text":"a;b","junk":${nested(70000)}}`);
    assert.equal(csv.status, 200, csv.body);
    assert.equal(fs.readFileSync(csv.json.path, 'utf8'), '\uFEFFa;b');
    const docx = await plim.api('/api/docx', `{"name":"d","doc":{"blocks":[{"t":"p","x":${nested(1000000)}}]}}`);
    assert.equal(docx.status, 200, docx.body);

    // Nesting where the record reads a value is the wrong type there, and the request fails.
    for (const [route, text] of [
      ['/api/adseen', `{"id":${nested(70000)}}`],
      ['/api/docx', `{"doc":{"blocks":[{"runs":${nested(1000000)}}]}}`],
      ['/api/docx', `{"doc":${nested(70000)}}`],
      ['/api/link', '{"url":5,"URL":"https://x.example/"}'],
    ]) {
      const res = await plim.api(route, text);
      assert.deepEqual(res.json, { error: BAD_BODY }, `${route} ${text.slice(0, 40)}`);
    }
    assert.equal((await plim.api('/api/ping')).status, 200);
  } finally {
    await plim.stop();
  }
});
