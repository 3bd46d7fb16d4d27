// The README's picture of the page, taken by the page itself in headless
// Chromium: the made-up desktop after some frames of a melt.
//
//   node web/tests/screenshot.mjs OUTPUT.png   (docs/images/make.sh runs it)

import {openPage, openSession, waitForTitle} from './harness.js';

const output = process.argv[2];
if (!output) {
  console.error('usage: node web/tests/screenshot.mjs OUTPUT.png');
  process.exit(2);
}
const session = await openSession(['--window-size=720,700']);
try {
  const page = await openPage(session, '?effect=0&cycles=8000&full=0&threshold=20&frames=120', async () => {});
  await page.setViewport({width: 720, height: 700, deviceScaleFactor: 1});
  await page.reload();
  await waitForTitle(page, 'done');
  await page.screenshot({path: output, fullPage: true});
} finally {
  await session.close();
}
