// How the program reaches the maker's site: the request it sends, the answers it accepts, and
// the limits on redirects, time and size. Against a fake site on the loopback.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  ADS_PATH, VERSION_PATH, body, json, news, redirects, trickle, withSite,
} from './lib/fakesite.mjs';

const GOOD_VERSION = { version: '1.2.0', url: 'https://dl.example/plim.exe' };
const GOOD_ADS = { ads: [{ id: 'a1', text: 'hello' }] };
const FAILED = '{"latest":"","url":"","newer":false,"ads":[],"error":true}\n';

// A valid JSON file padded with spaces to exactly `size` bytes: without a size limit the program
// would read the value at its start.
function padded(value, size) {
  const text = JSON.stringify(value);
  return text + ' '.repeat(size - Buffer.byteLength(text));
}

test('the site down: the error reply, and no announcements', async () => {
  await withSite(null, async (plim) => {
    assert.equal((await news(plim)).body, FAILED);
  });
});

test('a plain GET of both files with Cache-Control: no-cache', async () => {
  await withSite({ [VERSION_PATH]: json(GOOD_VERSION), [ADS_PATH]: json(GOOD_ADS) }, async (plim, site) => {
    await news(plim);
    assert.deepEqual(site.paths(), [VERSION_PATH, ADS_PATH]);
    for (const r of site.requests) {
      assert.equal(r.method, 'GET');
      assert.equal(r.headers['cache-control'], 'no-cache');
      assert.equal(r.headers.host, '127.0.0.1:8917');
    }
  });
});

test('a version file answered with any status but 200 is an error; the announcements still come', async () => {
  for (const status of [404, 203, 500]) {
    const routes = { [VERSION_PATH]: json(GOOD_VERSION, { status }), [ADS_PATH]: json(GOOD_ADS) };
    await withSite(routes, async (plim) => {
      assert.equal((await news(plim)).body,
        '{"latest":"","url":"","newer":false,"ads":[{"id":"a1","text":"hello"}],"error":true}\n', `status ${status}`);
    });
  }
  // And the other way round: a broken announcements file leaves the version part alone.
  await withSite({ [VERSION_PATH]: json(GOOD_VERSION), [ADS_PATH]: body('{"ads":[', { status: 200 }) }, async (plim) => {
    assert.deepEqual((await news(plim)).value,
      { latest: '1.2.0', url: 'https://dl.example/plim.exe', newer: true, ads: [] });
  });
});

test('redirects: up to 10 are followed, 11 are refused', async () => {
  const cases = [
    { version: 3, ads: 11, expected: { latest: '1.2.0', url: 'https://dl.example/plim.exe', newer: true, ads: [] } },
    { version: 11, ads: 10, expected: { latest: '', url: '', newer: false, ads: [{ id: 'a1', text: 'hello' }], error: true } },
  ];
  for (const c of cases) {
    const routes = {
      [VERSION_PATH]: redirects(c.version, '/moved/version.json'),
      '/moved/version.json': json(GOOD_VERSION),
      [ADS_PATH]: redirects(c.ads, '/moved/ads.json'),
      '/moved/ads.json': json(GOOD_ADS),
    };
    await withSite(routes, async (plim, site) => {
      assert.deepEqual((await news(plim)).value, c.expected, JSON.stringify(c));
      const followed = (final) => site.paths().includes(final);
      assert.equal(followed('/moved/version.json'), c.version <= 10);
      assert.equal(followed('/moved/ads.json'), c.ads <= 10);
    });
  }
});

test('bodies of up to 1 MiB are read, longer ones refused, with or without a length', async () => {
  const MiB = 1024 * 1024;
  const version = { version: '1.0.1', url: 'https://dl.example/' };
  const cases = [
    { versionSize: MiB, adsSize: MiB, error: false, ads: 1 },
    { versionSize: 2 * MiB, adsSize: MiB + 1, error: true, ads: 0 },
  ];
  for (const c of cases) {
    const routes = {
      [VERSION_PATH]: body(padded(version, c.versionSize)),
      [ADS_PATH]: body(padded(GOOD_ADS, c.adsSize), { chunked: true }),
    };
    await withSite(routes, async (plim) => {
      const { value } = await news(plim);
      assert.equal(value.error === true, c.error, JSON.stringify({ c, value }));
      assert.equal(value.ads.length, c.ads, JSON.stringify(c));
    });
  }
});

test('a site that never finishes is given up after about 8 seconds', async () => {
  await withSite({ [VERSION_PATH]: trickle(), [ADS_PATH]: json(GOOD_ADS) }, async (plim) => {
    const start = Date.now();
    const { value } = await news(plim);
    const took = Date.now() - start;
    assert.equal(value.error, true);
    assert.equal(value.ads.length, 1);
    assert.ok(took >= 7500 && took < 11000, `took ${took} ms`);
  });
});
