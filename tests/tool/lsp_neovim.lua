-- Neovim's own language client drives `dfwconfig lsp` as a user's editor
-- does: open the file, wait for the diagnostics, hover, take the quick fix (or type
-- the correction), wait for them to change, optionally change a second file
-- of the workspace in a buffer of its own, and write what the editor ended
-- with to $LSP_OUT as JSON. Nothing is written to the files.
-- Run as: nvim --headless -u NONE -i NONE -c "luafile lsp_neovim.lua"
-- Environment: DFWCONFIG (the tool), LSP_FILE (the file to open), LSP_OUT,
-- LSP_FIX ("quickfix", "type" with LSP_FROM and LSP_TO, or "none"),
-- LSP_OTHER with LSP_OTHER_FROM and LSP_OTHER_TO (optional), and
-- LSP_HOVER_LINE with LSP_HOVER_CHARACTER (optional: the hover there, once
-- the diagnostics are in, is reported as `hover`).
local env = vim.env
local report = { steps = {} }
local file_buffer

local function diagnostics()
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(file_buffer)) do
    table.insert(found, { lnum = d.lnum, col = d.col, end_lnum = d.end_lnum, end_col = d.end_col,
                          code = d.code, message = d.message, severity = d.severity })
  end
  return found
end

local function finish()
  report.buffer = vim.api.nvim_buf_get_lines(file_buffer or 0, 0, -1, false)
  vim.fn.writefile({ vim.fn.json_encode(report) }, env.LSP_OUT)
  vim.cmd("qa!")
end

-- Waits until `predicate` holds of the number of the file's diagnostics
-- (10 s at most), and records them as a step.
local function wait_step(name, predicate)
  local ok = vim.wait(10000, function() return predicate(#vim.diagnostic.get(file_buffer)) end, 20)
  table.insert(report.steps, { name = name, reached = ok, diagnostics = diagnostics() })
  return ok
end

-- Replaces `from` by `to` in the current buffer, as typing would.
local function replace_in_buffer(from, to)
  local lines = vim.api.nvim_buf_get_lines(0, 0, -1, false)
  for i, line in ipairs(lines) do
    lines[i] = line:gsub(vim.pesc(from), to)
  end
  vim.api.nvim_buf_set_lines(0, 0, -1, false, lines)
end

local client = vim.lsp.start_client({
  name = "dfwconfig",
  cmd = { env.DFWCONFIG, "lsp" },
  root_dir = vim.fn.fnamemodify(env.LSP_FILE, ":h"),
})
if not client then
  report.error = "the client did not start"
  finish()
end

vim.cmd("edit " .. vim.fn.fnameescape(env.LSP_FILE))
file_buffer = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(file_buffer, client)

if not wait_step("opened", function(n) return n > 0 end) then finish() end
local opened = #report.steps[1].diagnostics

if env.LSP_HOVER_LINE then
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(file_buffer) },
    position = { line = tonumber(env.LSP_HOVER_LINE), character = tonumber(env.LSP_HOVER_CHARACTER) },
  }
  local responses = vim.lsp.buf_request_sync(file_buffer, "textDocument/hover", params, 10000)
  for _, response in pairs(responses or {}) do
    if response.result then report.hover = response.result.contents.value end
  end
end

if env.LSP_FIX == "quickfix" then
  local first = vim.diagnostic.get(file_buffer)[1]
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(file_buffer) },
    range = { start = { line = first.lnum, character = first.col },
              ["end"] = { line = first.end_lnum, character = first.end_col } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(file_buffer, first.lnum) },
  }
  local responses = vim.lsp.buf_request_sync(file_buffer, "textDocument/codeAction", params, 10000)
  local applied = false
  for _, response in pairs(responses or {}) do
    for _, action in ipairs(response.result or {}) do
      if not applied and action.kind == "quickfix" and action.edit then
        report.action = action.title
        vim.lsp.util.apply_workspace_edit(action.edit, "utf-16")
        applied = true
      end
    end
  end
  if not applied then
    report.error = "no quick fix offered"
    finish()
  end
  wait_step("changed", function(n) return n < opened end)
elseif env.LSP_FIX == "type" then
  replace_in_buffer(env.LSP_FROM, env.LSP_TO)
  wait_step("changed", function(n) return n < opened end)
end

if env.LSP_OTHER then
  local before = #report.steps[#report.steps].diagnostics
  vim.cmd("split " .. vim.fn.fnameescape(env.LSP_OTHER))
  vim.lsp.buf_attach_client(0, client)
  replace_in_buffer(env.LSP_OTHER_FROM, env.LSP_OTHER_TO)
  wait_step("other changed", function(n) return n < before end)
end

finish()
