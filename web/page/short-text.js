// Text from outside the page (its address) as the page may echo it: one
// plain line, cut short, so that a link cannot write its own message into
// the page's alerts.

const LONGEST = 60;

export function shortText(text) {
  const plain = String(text).replace(/[\p{C}\s]+/gu, ' ').trim();
  return plain.length <= LONGEST ? plain : `${plain.slice(0, LONGEST - 1)}…`;
}
