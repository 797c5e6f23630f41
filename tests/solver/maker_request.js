// The solver page as the web view runs it, for the maker's own request text: loads the page's
// scripts (solver.html and what it includes, from the asset folder given first) into a context
// whose location records navigations, evaluates the request given second and prints the answer
// the page navigated to.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const assets = process.argv[2];
const html = fs.readFileSync(path.join(assets, "solver.html"), "utf8");
let answer = null;
const window = {
    location: {
        set href(url) {
            if (answer === null) answer = url;
        },
    },
};
window.window = window;
const ctx = vm.createContext(window);
const re = /<script(?:\s+src="([^"]+)")?\s*>([\s\S]*?)<\/script>/g;
let m;
while ((m = re.exec(html))) {
    vm.runInContext(m[1] ? fs.readFileSync(path.join(assets, m[1]), "utf8") : m[2], ctx);
}
vm.runInContext(process.argv[3], ctx);
process.stdout.write(String(answer));
