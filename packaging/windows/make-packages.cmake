# The Windows packages of a mingw-w64 build tree, included by
# make-packages.cmake: the runtime install components (the tool, the
# component, the libraries, the data and the documents) staged once, then
#   qsk-dfwconfig-<version>-win64.zip  that tree in a folder of its name;
#   qsk-dfwconfig-<version>-win64.msi  an installer of the same tree, per
#                                      machine into Program Files\QSK\dfwconfig,
#                                      with the feature PathEntry (ADDTOPATH=1
#                                      or ADDLOCAL=PathEntry) that appends its
#                                      bin folder to the system PATH.
# The MSI is built with wixl (msitools), which has no Environment element:
# the PATH entry, the condition of its feature and the two actions that write
# and remove it are added to the database with msibuild. Wine's installer
# removes on uninstall only the folders that a component creates, so every
# folder gets a component that creates it and removes it.
find_program(QSK_WIXL wixl REQUIRED)
find_program(QSK_MSIBUILD msibuild REQUIRED)

set(name qsk-dfwconfig-${QSK_VERSION}-win64)
set(tree ${QSK_WORK}/${name})
qsk_stage(${tree} KernelUtil Services Runtime)
qsk_run(${CMAKE_COMMAND} -E tar cf ${OUTPUT}/${name}.zip --format=zip ${name}
        WORKING_DIRECTORY ${QSK_WORK})

# Identifiers: the upgrade code stays for all releases (a newer release
# replaces an older one); the product code is derived from the version, and
# the GUIDs of the folders' components from their folders.
set(upgrade_code 7C0E5B8A-3D2F-4E61-9A4B-2F8D6C1E5A37)
set(guid_namespace 2B6F3C1D-8E4A-4F5B-9C7D-1A2E3F4B5C6D)
string(UUID product_code NAMESPACE ${guid_namespace} NAME "product:${QSK_VERSION}" TYPE SHA1 UPPER)

# Folders of the tree, each with its files, as nested Directory elements.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
set(folders .)
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  while(folder)
    list(APPEND folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)

# The folder that holds `path` (relative to the tree), "." for the tree.
function(qsk_parent_folder path out)
  get_filename_component(parent ${path} DIRECTORY)
  if(NOT parent)
    set(parent .)
  endif()
  set(${out} ${parent} PARENT_SCOPE)
endfunction()

# The Directory Id of `folder`: INSTALLDIR for the tree itself, QSKDIR for
# the folder QSK above it.
function(qsk_folder_id folder out)
  if(folder STREQUAL ".")
    set(id INSTALLDIR)
  elseif(folder STREQUAL "QSK")
    set(id QSKDIR)
  else()
    string(MAKE_C_IDENTIFIER "d_${folder}" id)
  endif()
  set(${out} ${id} PARENT_SCOPE)
endfunction()

set(component_refs)
set(file_number 0)
# Writes the contents of the Directory element of `folder` (relative to the
# tree; "." the tree itself), the folders below it included, into `out`.
function(qsk_wxs_folder folder indent out)
  set(xml)
  foreach(file IN LISTS files)
    qsk_parent_folder(${file} parent)
    if(parent STREQUAL folder)
      math(EXPR file_number "${file_number} + 1")
      string(APPEND xml "${indent}<Component Id=\"c${file_number}\" Guid=\"*\" Win64=\"yes\">"
             "<File Id=\"f${file_number}\" Source=\"${file}\" KeyPath=\"yes\"/>"
             "</Component>\n")
      list(APPEND component_refs c${file_number})
    endif()
  endforeach()
  foreach(child IN LISTS folders)
    qsk_parent_folder(${child} parent)
    if(parent STREQUAL folder AND NOT child STREQUAL ".")
      qsk_folder_id(${child} child_id)
      get_filename_component(child_name ${child} NAME)
      qsk_wxs_folder(${child} "${indent}  " child_xml)
      string(APPEND xml "${indent}<Directory Id=\"${child_id}\" Name=\"${child_name}\">\n"
             "${child_xml}${indent}</Directory>\n")
    endif()
  endforeach()
  set(file_number ${file_number} PARENT_SCOPE)
  set(component_refs ${component_refs} PARENT_SCOPE)
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()
qsk_wxs_folder(. "            " tree_xml)

# One component per folder that creates it and removes it on uninstall; the
# folder QSK above the product's own too.
set(removals)
foreach(folder IN LISTS folders ITEMS QSK)
  qsk_folder_id(${folder} id)
  string(UUID guid NAMESPACE ${guid_namespace} NAME "folder:${folder}" TYPE SHA1 UPPER)
  string(APPEND removals "    <DirectoryRef Id=\"${id}\"><Component Id=\"r_${id}\" Guid=\"{${guid}}\" "
         "Win64=\"yes\"><CreateFolder/><RemoveFolder Id=\"rm_${id}\" On=\"uninstall\"/></Component>"
         "</DirectoryRef>\n")
  list(APPEND component_refs r_${id})
endforeach()
string(UUID path_guid NAMESPACE ${guid_namespace} NAME "path entry" TYPE SHA1 UPPER)

set(refs)
foreach(ref IN LISTS component_refs)
  string(APPEND refs "      <ComponentRef Id=\"${ref}\"/>\n")
endforeach()
file(WRITE ${QSK_WORK}/${name}.wxs "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"{${product_code}}\" Name=\"QSK dfwconfig ${QSK_VERSION}\" Manufacturer=\"QSK framework\"
           Version=\"${QSK_VERSION}\" UpgradeCode=\"{${upgrade_code}}\" Language=\"1033\">
    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"perMachine\"
             Description=\"dfwconfig and the QSK configuration reader ${QSK_VERSION} (build ${QSK_BUILD_NUMBER})\"/>
    <MajorUpgrade DowngradeErrorMessage=\"A newer version of [ProductName] is installed.\"/>
    <Media Id=\"1\" Cabinet=\"product.cab\" EmbedCab=\"yes\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"QSKDIR\" Name=\"QSK\">
          <Directory Id=\"INSTALLDIR\" Name=\"dfwconfig\">
${tree_xml}          </Directory>
        </Directory>
      </Directory>
    </Directory>
${removals}    <DirectoryRef Id=\"d_bin\"><Component Id=\"PathEntry\" Guid=\"{${path_guid}}\" Win64=\"yes\"><CreateFolder/></Component></DirectoryRef>
    <Feature Id=\"Product\" Title=\"dfwconfig\" Level=\"1\">
${refs}    </Feature>
    <Feature Id=\"PathEntry\" Title=\"Put dfwconfig on PATH\" Level=\"1000\">
      <ComponentRef Id=\"PathEntry\"/>
    </Feature>
  </Product>
</Wix>
")
set(msi ${OUTPUT}/${name}.msi)
qsk_run(${QSK_WIXL} -a x64 -o ${msi} ${QSK_WORK}/${name}.wxs WORKING_DIRECTORY ${tree})

# "=-*PATH": set on install, removed on uninstall, in the machine's
# environment; "[~];" appends to what is there.
file(WRITE ${QSK_WORK}/Environment.idt
     "Environment\tName\tValue\tComponent_\ns72\tl255\tL255\ts72\nEnvironment\tEnvironment\n"
     "PathEntry\t=-*PATH\t[~];[d_bin]\tPathEntry\n")
file(WRITE ${QSK_WORK}/Condition.idt
     "Feature_\tLevel\tCondition\ns38\ti2\tS255\nCondition\tFeature_\tLevel\n"
     "PathEntry\t1\tADDTOPATH\n")
qsk_run(${QSK_MSIBUILD} ${msi} -i ${QSK_WORK}/Environment.idt -i ${QSK_WORK}/Condition.idt
        -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
        -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)")
