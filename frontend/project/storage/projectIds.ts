// Project ids: "p", the clock in base 36, and (except for the migrated
// project) a random number so two projects made in one millisecond differ.

/** A new project id: "p" + base-36 milliseconds + a random integer 0…9999 in decimal. */
export function makeProjectId(now: number = Date.now(), random: number = Math.random()): string {
  const suffix = Math.min(9999, Math.max(0, Math.floor(random * 10000)));
  return `p${Math.floor(now).toString(36)}${suffix}`;
}

/** The id of the project migrated from the older store: no random part. */
export function migratedProjectId(now: number = Date.now()): string {
  return `p${Math.floor(now).toString(36)}`;
}
