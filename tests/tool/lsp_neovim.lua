-- Neovim's own language client drives `dfwconfig lsp` as a user's editor
-- does: open the file, wait for the diagnostics, take the quick fix where
-- there is one (else type the correction), wait for them to change, and
-- write what the editor ended with to $LSP_OUT as JSON.
-- Run as: nvim --headless -u NONE -c "luafile lsp_neovim.lua"
-- Environment: DFWCONFIG (the tool), LSP_FILE (the file to open), LSP_OUT,
-- LSP_FIX ("quickfix" or "type"), LSP_FROM and LSP_TO (the text to change
-- when typing).
local env = vim.env
local report = { steps = {} }

local function diagnostics()
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(found, { lnum = d.lnum, col = d.col, end_lnum = d.end_lnum, end_col = d.end_col,
                          code = d.code, message = d.message, severity = d.severity })
  end
  return found
end

local function finish()
  report.buffer = vim.api.nvim_buf_get_lines(0, 0, -1, false)
  vim.fn.writefile({ vim.fn.json_encode(report) }, env.LSP_OUT)
  vim.cmd("qa!")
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
vim.lsp.buf_attach_client(0, client)
local file_buffer = vim.api.nvim_get_current_buf()

-- Waits until the buffer's diagnostics are `wanted` in number (or, with
-- nil, any), and records them as a step.
local function wait_step(name, predicate)
  local ok = vim.wait(10000, function() return predicate(#vim.diagnostic.get(file_buffer)) end, 20)
  table.insert(report.steps, { name = name, reached = ok, diagnostics = diagnostics() })
  return ok
end

if not wait_step("opened", function(n) return n > 0 end) then finish() end

local first = vim.diagnostic.get(0)[1]
if env.LSP_FIX == "quickfix" then
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(0) },
    range = { start = { line = first.lnum, character = first.col },
              ["end"] = { line = first.end_lnum, character = first.end_col } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(0, first.lnum) },
  }
  local responses = vim.lsp.buf_request_sync(0, "textDocument/codeAction", params, 10000) or {}
  local applied = false
  for _, response in pairs(responses) do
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
else
  -- Typed as a user would: the buffer changes, the client sends the change.
  local lines = vim.api.nvim_buf_get_lines(0, 0, -1, false)
  for i, line in ipairs(lines) do
    lines[i] = line:gsub(vim.pesc(env.LSP_FROM), env.LSP_TO)
  end
  vim.api.nvim_buf_set_lines(0, 0, -1, false, lines)
end
wait_step("changed", function(n) return n < #report.steps[1].diagnostics end)

finish()
