// How the page and the desktop host talk: declared once in protocol/host.json,
// which the C++ build reads too.
import declaration from '../../protocol/host.json';

/** The host's command names, by their front-end names. */
export const hostCommands = declaration.commands;

/** Where calls go: the endpoint followed by the command name. */
export const invokeEndpoint = declaration.origin + declaration.invokePath;

/** The request headers of a call. */
export const callHeaders = declaration.headers;
