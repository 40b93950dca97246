// "/api/news" end to end: the version check, the announcements as the page gets them, the
// 30-minute cache and the closed announcements. Against a fake site on the loopback.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ADS_PATH, VERSION_PATH, delayed, json, news, withSite } from './lib/fakesite.mjs';

const localDay = (offsetDays = 0) => new Intl.DateTimeFormat('en-CA', {
  timeZone: process.env.TZ, year: 'numeric', month: '2-digit', day: '2-digit',
}).format(new Date(Date.now() + offsetDays * 86400000));

test('the site version against the program 1.0.0', async () => {
  const cases = [
    { version: '1.0.1', newer: true },
    { version: '0.9.9', newer: false },
    { version: '1.0.0', newer: false },
  ];
  for (const c of cases) {
    const routes = {
      [VERSION_PATH]: json({ version: c.version, url: 'https://dl.example/plim.exe', notes: 'What changed' }),
      [ADS_PATH]: json({ ads: [] }),
    };
    await withSite(routes, async (plim) => {
      assert.equal((await news(plim)).body,
        `{"latest":"${c.version}","url":"https://dl.example/plim.exe","notes":"What changed","newer":${c.newer},"ads":[]}\n`);
    });
  }
});

test('the announcements as the page gets them', async () => {
  const ads = [
    { id: 1000000, title: 'Sale <b>', body: 'Half & half', link: 'https://shop.example/', linkText: 'Go', until: localDay() },
    { title: 'No id', text: 'from text', link: 'http://plain.example/', label: 'Look' },
    { id: 'old', text: 'ended', until: localDay(-1) },
    { id: 'empty', link: 'https://x.example/' },
  ];
  const routes = {
    [VERSION_PATH]: json({ version: '1.0.0', url: 'HTTPS://dl.example/' }),
    [ADS_PATH]: json({ ads }),
  };
  await withSite(routes, async (plim) => {
    assert.equal((await news(plim)).body,
      '{"latest":"1.0.0","url":"http://127.0.0.1:8917/","newer":false,"ads":['
      + `{"id":"1e+06","title":"Sale \\u003cb\\u003e","text":"Half \\u0026 half","link":"https://shop.example/","label":"Go","until":"${localDay()}"},`
      + '{"id":"No id|from text","title":"No id","text":"from text","label":"Look"}]}\n');
  });
});

test('calls within 30 minutes ask the site once, also when they come together', async () => {
  const routes = {
    [VERSION_PATH]: delayed(300, json({ version: '1.0.1', url: 'https://dl.example/' })),
    [ADS_PATH]: json({ id: 'single', text: 'one record as the whole file' }),
  };
  await withSite(routes, async (plim, site) => {
    const [first, second] = await Promise.all([news(plim), news(plim)]);
    const third = await news(plim);
    assert.equal(first.body, second.body);
    assert.equal(first.body, third.body);
    assert.equal(first.value.ads[0].id, 'single');
    assert.deepEqual(site.paths(), [VERSION_PATH, ADS_PATH]);
  });
});

test('a closed announcement is gone from the next reply while the cache still holds it', async () => {
  const routes = {
    [VERSION_PATH]: json({ version: '1.0.0', url: 'https://dl.example/' }),
    [ADS_PATH]: json({ ads: [{ id: 'a', text: 'first' }, { id: 'b', text: 'second' }] }),
  };
  await withSite(routes, async (plim, site) => {
    assert.deepEqual((await news(plim)).value.ads.map((a) => a.id), ['a', 'b']);
    const seen = await plim.api('/api/adseen', { id: 'a' });
    assert.equal(seen.status, 200, seen.body);
    assert.deepEqual((await news(plim)).value.ads.map((a) => a.id), ['b']);
    assert.equal(site.requests.length, 2);
  });
});
