// A prompt second copy of every write to the store. WebKit keeps local
// storage in an SQLite transaction that it commits 500 ms after the
// transaction's first write: a program killed within that time loses the last
// edits. IndexedDB commits each of its transactions at once (about 5 ms
// here). So each write also goes into a journal in IndexedDB, stamped with a
// sequence number that local storage keeps beside the data; at start-up the
// journal puts back whatever local storage lost.
//
// Local storage commits all its pending writes in one transaction, in the
// order they were made: when it holds sequence number n it holds every write
// up to n, and the journal's entries above n are exactly the lost ones.

/** The latest write of one key: its text, or null when the key was removed. */
export interface JournalEntry {
  key: string;
  value: string | null;
  seq: number;
}

/** Where the journal lives: IndexedDB in the page, a stand-in in tests. */
export interface JournalDb {
  /** Writes the entries (replacing those of the same keys) in one transaction. */
  put(entries: JournalEntry[]): Promise<void>;
  getAll(): Promise<JournalEntry[]>;
  /** Drops the entries at or below `seq`: local storage has them for good. */
  dropUpTo(seq: number): Promise<void>;
}

/** The part of the store the journal writes back into. */
export interface JournalStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Where local storage keeps the sequence number of its latest journalled write. */
export const journalSeqKey = 'barsmith-journal-seq-v1';

function storedSeq(store: JournalStore): number {
  try {
    const seq = Number(store.getItem(journalSeqKey));
    return Number.isFinite(seq) && seq > 0 ? seq : 0;
  } catch {
    return 0;
  }
}

export class Journal {
  private seq = 0;
  private pending = new Map<string, JournalEntry>();
  private written: Promise<void> = Promise.resolve();

  constructor(private readonly db: JournalDb) {}

  /**
   * Puts back into `store` every journalled write it lost, in the order they
   * were made, and forgets the entries it held for good. Returns how many
   * writes were put back.
   */
  async replay(store: JournalStore): Promise<number> {
    const held = storedSeq(store);
    const entries = await this.db.getAll();
    // A store without a sequence number was never journalled or has been
    // cleared since: what the journal holds is not to be brought back.
    const lost = held === 0 ? [] : entries.filter((entry) => entry.seq > held).sort((a, b) => a.seq - b.seq);
    for (const entry of lost) {
      try {
        if (entry.value === null) store.removeItem(entry.key);
        else store.setItem(entry.key, entry.value);
      } catch {
        // A full store refuses as it would have refused the write itself.
      }
    }
    this.seq = Math.max(held, ...lost.map((entry) => entry.seq));
    if (lost.length > 0) {
      try {
        store.setItem(journalSeqKey, String(this.seq));
      } catch {
        // The entries stay journalled and are put back again next time.
      }
    }
    // Only what local storage held at start-up is surely on disk.
    await this.db.dropUpTo(held === 0 ? Infinity : held);
    return lost.length;
  }

  /**
   * Notes a write that `store` has just taken (null: the key was removed):
   * stamps it in the store and queues it for the journal. The writes of one
   * turn of the event loop go into the journal in one transaction.
   */
  record(store: JournalStore, key: string, value: string | null): void {
    this.seq = Math.max(this.seq, storedSeq(store)) + 1;
    try {
      store.setItem(journalSeqKey, String(this.seq));
    } catch {
      // Unstamped, the write counts as lost and is put back from the journal.
    }
    if (this.pending.size === 0) queueMicrotask(() => this.flush());
    this.pending.set(key, { key, value, seq: this.seq });
  }

  /** Resolves once every write recorded so far is committed to the journal. */
  settled(): Promise<void> {
    return this.written;
  }

  private flush(): void {
    const entries = [...this.pending.values()];
    this.pending.clear();
    if (entries.length === 0) return;
    this.written = this.written.then(() => this.db.put(entries)).catch(() => {
      // A journal that cannot be written leaves local storage as it was.
    });
  }
}

const dbName = 'barsmith-journal';
const storeName = 'writes';

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function done(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
}

/** The journal's database in the page's IndexedDB; null where there is none or it cannot be opened in time. */
export async function openJournalDb(factory: IDBFactory | undefined = globalThis.indexedDB, waitMs = 2000): Promise<JournalDb | null> {
  if (!factory) return null;
  const opening = new Promise<IDBDatabase | null>((resolve) => {
    try {
      const req = factory.open(dbName, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(storeName, { keyPath: 'key' });
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => resolve(null);
      req.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
  const db = await Promise.race([opening, new Promise<null>((resolve) => setTimeout(() => resolve(null), waitMs))]);
  if (!db) return null;
  return {
    async put(entries) {
      const transaction = db.transaction(storeName, 'readwrite');
      const writes = transaction.objectStore(storeName);
      for (const entry of entries) writes.put(entry);
      // Committed now, not once the page's busy event loop has delivered the
      // requests' results.
      transaction.commit?.();
      await done(transaction);
    },
    getAll() {
      return request(db.transaction(storeName).objectStore(storeName).getAll() as IDBRequest<JournalEntry[]>);
    },
    dropUpTo(seq) {
      const transaction = db.transaction(storeName, 'readwrite');
      // Deleted from the cursor's own callbacks, while the transaction is surely active.
      const cursor = transaction.objectStore(storeName).openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        if ((at.value as JournalEntry).seq <= seq) at.delete();
        at.continue();
      };
      return done(transaction);
    },
  };
}

let running: Journal | null = null;

/** The journal every store write goes to, once started. */
export function activeJournal(): Journal | null {
  return running;
}

/** Replaces the running journal (null: none); returns the previous one. */
export function setJournal(next: Journal | null): Journal | null {
  const previous = running;
  running = next;
  return previous;
}

/**
 * Opens the journal, puts back into `store` what it lost when the program
 * last stopped, and journals every later write. Call once before anything
 * reads the store. Returns how many writes were put back.
 */
export async function startJournal(store: JournalStore, db?: JournalDb | null): Promise<number> {
  const opened = db === undefined ? await openJournalDb() : db;
  const journal = opened ? new Journal(opened) : null;
  try {
    const restored = journal ? await journal.replay(store) : 0;
    setJournal(journal);
    return restored;
  } catch {
    // Unread, the journal goes unused this run.
  }
  setJournal(null);
  // Writes of a run without the journal would be older than what it holds:
  // without its sequence number the store gets nothing back from it later.
  try {
    store.removeItem(journalSeqKey);
  } catch {
    // A store that refuses this refuses the writes too.
  }
  return 0;
}

/** Resolves once every store write made so far is in the journal (at once without one). */
export function journalSettled(): Promise<void> {
  return running ? running.settled() : Promise.resolve();
}
