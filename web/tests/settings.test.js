// The dialog's four settings on the page, with the dialog's names and
// ranges, read from the address and written back to it.

import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {message, openPage, openSession} from './harness.js';
import {encodeRgb} from './png.js';

let session;
before(async () => {
  session = await openSession();
});
after(() => session?.close());

const form = (page) => page.evaluate(() => ({
  effect: document.getElementById('effect').selectedOptions[0].textContent,
  threshold: document.getElementById('threshold').value,
  cycles: document.getElementById('cycles').value,
  full: document.getElementById('full').checked,
}));

describe('the settings', () => {
  it('offer the dialog\'s eight effects, in its order', async () => {
    const page = await openPage(session);
    const names = await page.$$eval('#effect option', (options) => options.map((o) => [o.value, o.textContent]));
    assert.deepEqual(names, [['0', 'medium'], ['1', 'glasse'], ['2', 'black Screen'], ['3', 'hyper zarb'],
      ['4', 'black & with glasse'], ['5', 'cyclic'], ['6', 'zarb on deep see'], ['7', 'marbre']]);
    await page.close();
  });

  const cases = [
    {query: '', want: {effect: 'medium', threshold: '20', cycles: '5000', full: false}, ignored: ''},
    {query: '?effect=7&cycles=123&full=1&threshold=0',
      want: {effect: 'marbre', threshold: '0', cycles: '123', full: true}, ignored: ''},
    {query: '?effect=4&cycles=2147483647&full=0&threshold=2147483647',
      want: {effect: 'black & with glasse', threshold: '2147483647', cycles: '2147483647', full: false}, ignored: ''},
    {query: '?effect=8&cycles=-1&full=2&threshold=2147483648',
      want: {effect: 'medium', threshold: '20', cycles: '5000', full: false},
      ignored: 'effect, cycles, threshold, full'},
    {query: '?effect=2&cycles=12x&threshold=+5',
      want: {effect: 'black Screen', threshold: '20', cycles: '5000', full: false}, ignored: 'cycles, threshold'},
  ];
  for (const {query, want, ignored} of cases) {
    it(`come from the address ${query || '(none)'}`, async () => {
      const page = await openPage(session, query);
      assert.deepEqual(await form(page), want);
      const text = await message(page);
      if (ignored) assert.equal(text, `Out of range in the address, left at the default: ${ignored}.`);
      else assert.equal(text, '');
      await page.close();
    });
  }

  it('go into the address as they change, keeping the rest of it', async () => {
    writeFileSync(join(session.fixtures, 'small.png'), encodeRgb(5, 4, (x, y) => [x * 50, y * 60, 7]));
    const page = await openPage(session, '?frames=0&picture=/fixtures/small.png');
    await page.select('#effect', '3');
    await page.click('#full');
    const cycles = await page.$('#cycles');
    await cycles.click({count: 3});
    await cycles.type('77');
    await page.$eval('#cycles', (input) => input.dispatchEvent(new Event('change')));
    const search = new URLSearchParams(await page.evaluate(() => location.search));
    assert.deepEqual(Object.fromEntries(search), {
      frames: '0', picture: '/fixtures/small.png', effect: '3', cycles: '77', full: '1', threshold: '20',
    });
    // A value the dialog would not take leaves the address as it was.
    await cycles.click({count: 3});
    await cycles.type('-4');
    await page.$eval('#cycles', (input) => input.dispatchEvent(new Event('change')));
    assert.equal(new URLSearchParams(await page.evaluate(() => location.search)).get('cycles'), '77');
    await page.close();
  });

  // The address describes what is shown: a link copied from it gives the same.
  const shownCases = [
    {why: 'a file chosen has no address: picture= and a link\'s frames= go',
      query: '?picture=/fixtures/small.png&frames=2&effect=5', choose: 'other.png',
      want: {effect: '5', cycles: '5000', full: '0', threshold: '20'}},
    {why: 'a picture= that cannot be had is not shown, nor melted',
      query: '?picture=/fixtures/missing.png&frames=2&effect=1',
      want: {effect: '1', cycles: '5000', full: '0', threshold: '20'}},
    {why: 'the made-up desktop with frames= keeps them',
      query: '?frames=2&cycles=7',
      want: {frames: '2', effect: '0', cycles: '7', full: '0', threshold: '20'}},
  ];
  for (const {why, query, choose, want} of shownCases) {
    it(`keep the address true to the picture shown: ${why}`, async () => {
      writeFileSync(join(session.fixtures, 'small.png'), encodeRgb(5, 4, (x, y) => [x * 50, y * 60, 7]));
      writeFileSync(join(session.fixtures, 'other.png'), encodeRgb(6, 3, (x, y) => [x * 40, y * 80, 9]));
      const page = await openPage(session, query);
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      if (choose) {
        await (await page.$('#file')).uploadFile(join(session.fixtures, choose));
        await page.waitForFunction(() => document.getElementById('melt').width === 6);
      }
      const search = new URLSearchParams(await page.evaluate(() => location.search));
      assert.deepEqual(Object.fromEntries(search), want);
      await page.close();
    });
  }
});
