// The melt's four settings, as the saver's "Configurations" dialog has them,
// and the page's address, which keeps them so that a link gives the same melt:
// ?effect=N&cycles=N&full=0|1&threshold=N, plus picture=URL and frames=N.

export const EFFECT_NAMES = [
  'medium', 'glasse', 'black Screen', 'hyper zarb',
  'black & with glasse', 'cyclic', 'zarb on deep see', 'marbre',
];

// What each effect does to the picture over many steps, a line each.
export const EFFECT_ABOUT = [
  'Blurs the picture.',
  'Blurs and darkens a level at each touch; black turns to white.',
  'Fades the picture to black.',
  'Brightens until the colours wrap around to dark.',
  'Blurs while it cycles the colours.',
  'Sharpens against the neighbours, wrapping around.',
  'Relaxes each pixel a tenth of the way to its neighbours.',
  'Darkens by a tenth of the neighbours, wrapping around below black.',
];

// The dialog's edit fields take digits only, into a signed 32-bit number.
export const NUMBER_MAX = 2147483647;

export const DEFAULTS = Object.freeze({effect: 0, cycles: 5000, full: false, threshold: 20});

// A whole number in 0 ... max written in digits only, else null.
function parseCount(text, max) {
  if (text === null || !/^[0-9]{1,10}$/.test(text)) return null;
  const value = Number(text);
  return value <= max ? value : null;
}

// What the address asks for. A value out of its range is left at the
// default and named in `ignored`.
export function readAddress(search) {
  const params = new URLSearchParams(search);
  const settings = {...DEFAULTS};
  const ignored = [];
  const take = (name, max, apply) => {
    if (!params.has(name)) return;
    const value = parseCount(params.get(name), max);
    if (value === null) ignored.push(name);
    else apply(value);
  };
  take('effect', EFFECT_NAMES.length - 1, (value) => { settings.effect = value; });
  take('cycles', NUMBER_MAX, (value) => { settings.cycles = value; });
  take('threshold', NUMBER_MAX, (value) => { settings.threshold = value; });
  take('full', 1, (value) => { settings.full = value === 1; });
  let frames = null;
  take('frames', NUMBER_MAX, (value) => { frames = value; });
  return {settings, frames, picture: params.get('picture'), ignored};
}

// The address for `settings` and what is shown: the picture's address
// (null: one that has none, as a file chosen) and the frames a link melts
// (null: none), keeping whatever else it holds.
export function writeAddress(search, settings, {picture, frames}) {
  const params = new URLSearchParams(search);
  params.set('effect', String(settings.effect));
  params.set('cycles', String(settings.cycles));
  params.set('full', settings.full ? '1' : '0');
  params.set('threshold', String(settings.threshold));
  if (picture === null) params.delete('picture');
  else params.set('picture', picture);
  if (frames === null) params.delete('frames');
  else params.set('frames', String(frames));
  return '?' + params.toString();
}

// The URL of `picture` when it is of the page's own origin, else null.
export function sameOriginUrl(picture, base) {
  let url;
  try {
    url = new URL(picture, base);
  } catch {
    return null;
  }
  return url.origin === new URL(base).origin ? url : null;
}

// The site (origin) of the address `picture`, or null when it has none.
export function siteOf(picture) {
  try {
    const {origin} = new URL(picture);
    return origin === 'null' ? null : origin;
  } catch {
    return null;
  }
}
