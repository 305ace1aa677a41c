import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { Journal, journalSeqKey, setJournal, startJournal, type JournalDb, type JournalEntry } from './journal';
import { readText, removeKey, setStore, writeText, type KeyValueStore } from './store';

/** IndexedDB as the journal uses it: entries by key, each put committed at once. */
class MemoryDb implements JournalDb {
  readonly entries = new Map<string, JournalEntry>();
  puts = 0;
  async put(entries: JournalEntry[]) {
    this.puts++;
    for (const entry of entries) this.entries.set(entry.key, { ...entry });
  }
  async getAll() {
    return [...this.entries.values()].map((entry) => ({ ...entry }));
  }
  async dropUpTo(seq: number) {
    for (const [key, entry] of this.entries) if (entry.seq <= seq) this.entries.delete(key);
  }
}

/**
 * Local storage as WebKit keeps it: writes are seen at once but reach the
 * disk only when the pending transaction commits; a kill loses what is pending.
 */
class CommittingStore implements KeyValueStore {
  private disk = new Map<string, string>();
  private live = new Map<string, string>();
  getItem(key: string) { return this.live.get(key) ?? null; }
  setItem(key: string, value: string) { this.live.set(key, String(value)); }
  removeItem(key: string) { this.live.delete(key); }
  commit() { this.disk = new Map(this.live); }
  kill() { this.live = new Map(this.disk); }
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

let previousStore: KeyValueStore | null;
beforeEach(() => { previousStore = setStore(null); });
afterEach(() => {
  setJournal(null);
  setStore(previousStore);
});

describe('the journal of store writes', () => {
  it('gives back edits that the store lost when the program was killed before it committed', async () => {
    const store = new CommittingStore();
    const db = new MemoryDb();
    setStore(store);
    await startJournal(store, db);
    writeText('barsmith-proj-p1', '{"title":"COMMITTED"}');
    store.commit();
    writeText('barsmith-proj-p1', '{"title":"LATEST"}');
    writeText('barsmith-hub-v1', '{"projects":[{"id":"p1"}]}');
    removeKey('barsmith-proj-gone');
    await turn();
    store.kill();
    expect(readText('barsmith-proj-p1')).toBe('{"title":"COMMITTED"}');

    // The next start.
    expect(await startJournal(store, db)).toBe(3);
    expect([readText('barsmith-proj-p1'), readText('barsmith-hub-v1')]).toEqual(['{"title":"LATEST"}', '{"projects":[{"id":"p1"}]}']);
  });

  it('loses them without a journal: the fault it is there for', async () => {
    const store = new CommittingStore();
    setStore(store);
    writeText('barsmith-proj-p1', '{"title":"COMMITTED"}');
    store.commit();
    writeText('barsmith-proj-p1', '{"title":"LATEST"}');
    store.kill();
    expect(readText('barsmith-proj-p1')).toBe('{"title":"COMMITTED"}');
  });

  it('puts back only the writes above the sequence number the store holds, oldest first, removals too', async () => {
    const store = new CommittingStore();
    const db = new MemoryDb();
    for (const entry of [
      { key: 'a', value: 'a2', seq: 7 }, { key: 'b', value: 'b1', seq: 4 }, { key: 'c', value: null, seq: 6 }, { key: 'd', value: 'd1', seq: 5 },
    ]) db.entries.set(entry.key, entry);
    for (const [key, value] of [['a', 'a1'], ['b', 'b1'], ['c', 'c1'], ['d', 'old'], [journalSeqKey, '5']]) store.setItem(key, value!);
    const order: string[] = [];
    const watched = {
      getItem: (key: string) => store.getItem(key),
      setItem: (key: string, value: string) => { order.push(key); store.setItem(key, value); },
      removeItem: (key: string) => { order.push(`-${key}`); store.removeItem(key); },
    };
    expect(await new Journal(db).replay(watched)).toBe(2);
    expect(order).toEqual(['-c', 'a', journalSeqKey]);
    expect(['a', 'b', 'c', 'd', journalSeqKey].map((key) => store.getItem(key))).toEqual(['a2', 'b1', null, 'old', '7']);
    // What the store held at start-up is on its disk: those entries go.
    expect([...db.entries.keys()].sort()).toEqual(['a', 'c']);
  });

  it('stamps each write in the store and journals the writes of one turn in one transaction', async () => {
    const store = new CommittingStore();
    const db = new MemoryDb();
    store.setItem(journalSeqKey, '41');
    setStore(store);
    await startJournal(store, db);
    writeText('x', '1');
    writeText('y', '2');
    writeText('x', '3');
    expect(store.getItem(journalSeqKey)).toBe('44');
    await turn();
    expect(db.puts).toBe(1);
    expect([...db.entries.values()]).toEqual([{ key: 'x', value: '3', seq: 44 }, { key: 'y', value: '2', seq: 43 }]);
  });

  it('journals nothing the store refused', async () => {
    const db = new MemoryDb();
    const full = { getItem: () => null, setItem: () => { throw new DOMException('full', 'QuotaExceededError'); }, removeItem: () => {} };
    setStore(full);
    await startJournal(full, db);
    expect(writeText('x', '1')).toBe(false);
    await turn();
    expect(db.puts).toBe(0);
  });

  it('brings nothing back into a store that was cleared, and forgets it', async () => {
    const store = new CommittingStore();
    const db = new MemoryDb();
    db.entries.set('barsmith-proj-old', { key: 'barsmith-proj-old', value: '{"title":"DELETED WITH THE STORE"}', seq: 9 });
    expect(await new Journal(db).replay(store)).toBe(0);
    expect(store.getItem('barsmith-proj-old')).toBeNull();
    expect(db.entries.size).toBe(0);
  });

  it.each<[string, () => JournalDb | null]>([
    ['cannot be opened', () => null],
    ['cannot be read', () => Object.assign(new MemoryDb(), { getAll: () => Promise.reject(new Error('unreadable')) })],
  ])('writes of a run whose journal %s are never overwritten by what it held', async (_label, broken) => {
    const store = new CommittingStore();
    const db = new MemoryDb();
    setStore(store);
    await startJournal(store, db);
    writeText('k', 'LOST AT THE KILL');
    await turn();
    store.kill();

    expect(await startJournal(store, broken())).toBe(0);
    writeText('k', 'WRITTEN WITHOUT A JOURNAL');
    store.commit();
    expect(store.getItem(journalSeqKey)).toBeNull();

    expect(await startJournal(store, db)).toBe(0);
    expect(store.getItem('k')).toBe('WRITTEN WITHOUT A JOURNAL');
  });
});
